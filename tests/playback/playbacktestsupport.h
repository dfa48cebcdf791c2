#pragma once

// Helpers shared by the playback tests: a private home with a started store
// installed as the program's one store, track items made in one line, and a
// settings record as the start-up leaves it.

#include <QScopedPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include "../database/dbtestsupport.h"
#include "database/databasemanager.h"
#include "playback/playlistitem.h"
#include "service/entity_chunshao.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

namespace PlaybackTest {

// The store of the current test: started in a clean data folder and made the
// program's store; removed again on destruction.
class Store
{
public:
    Store()
    {
        DbTest::clearDataFolder();
        m_manager.reset(new DatabaseManager);
        m_ok = m_manager->start();
        GlobalVariables::g_databaseManager = m_manager.data();
    }
    ~Store()
    {
        GlobalVariables::g_databaseManager = nullptr;
    }
    bool isOpen() const { return m_ok; }
    DatabaseManager *operator->() const { return m_manager.data(); }
    DatabaseManager *get() const { return m_manager.data(); }

private:
    QScopedPointer<DatabaseManager> m_manager;
    bool m_ok = false;
};

// A settings record as loading a stored row leaves it: my-music page in
// front, list 1, first row, sequential order.
inline Entity_Setting *resetSettings(int playmode = 1)
{
    delete GlobalVariables::systemSetting;
    auto *setting = new Entity_Setting;
    setting->playmode = playmode;
    setting->lasttab = 0;
    setting->lasttab_id = 1;
    setting->lasttab_musicid = 0;
    setting->playing_music_type = QStringLiteral("64k");
    GlobalVariables::systemSetting = setting;
    GlobalVariables::g_CurrentFolderID = 1;
    return setting;
}

// A track item with the keys the lists and the player read.
inline PlayListItem *track(const QString &name, const QString &url = QString(), int type = 1,
                           const QString &musicId = QStringLiteral("0"))
{
    auto *item = new PlayListItem;
    const QString address = url.isNull() ? QStringLiteral("/music/") + name + QStringLiteral(".mp3") : url;
    item->setValue(PlayListItem::Name, name);
    item->setValue(PlayListItem::Url, address);
    item->setValue(PlayListItem::UploadUrl, address);
    item->setValue(PlayListItem::MusicId, musicId);
    item->setValue(PlayListItem::MusicType, QString::number(type));
    item->setValue(PlayListItem::MusicKey, QStringLiteral("key-") + name);
    item->setValue(PlayListItem::Status, QStringLiteral("saved"));
    return item;
}

inline QList<PlayListItem *> tracks(const QStringList &names)
{
    QList<PlayListItem *> items;
    for (const QString &name : names)
        items << track(name);
    return items;
}

// The pieces of a DJ mix starting at the given seconds, named "Piece 1",
// "Piece 2", ...; the caller owns the list and its pieces.
inline QList<Entity_ChunShao *> *mixPieces(const QList<int> &starts)
{
    auto *list = new QList<Entity_ChunShao *>;
    for (int start : starts) {
        auto *piece = new Entity_ChunShao;
        piece->CQsecond = QString::number(start);
        piece->showTime = QStringLiteral("%1:00").arg(start / 60);
        piece->QSmusicName = QStringLiteral("Piece %1").arg(list->size() + 1);
        list->append(piece);
    }
    return list;
}

} // namespace PlaybackTest

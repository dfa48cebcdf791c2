#pragma once

// What the download engine's tests share: a private home with a real store,
// the fake service as every media server, rows queued the way the purchase
// dialogs queue them, and SHA-256 of files.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "../database/dbtestsupport.h"
#include "database/databasemanager.h"
#include "downloads/engine/httptask.h"
#include "fakeservice.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "utility/configfile.h"
#include "utility/entity_server.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"

namespace DownloadTest {

// Bytes that differ at every offset, so a misplaced range shows in the hash.
inline QByteArray pattern(int size, quint32 seed = 1)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 12345u;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 24);
    }
    return data;
}

inline QByteArray sha(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

inline QByteArray fileSha(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("missing");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QList<Entity_Server *> *servers(const QString &base)
{
    auto *list = new QList<Entity_Server *>;
    auto *server = new Entity_Server;
    server->min_n = 0;
    server->max_n = 1000000;
    server->key_name = base;
    list->append(server);
    return list;
}

// The program's state for one test program: a private home, the store
// open on it, the settings and member records, every media server on the
// fake service ("/low/", "/high/", and "/nolink/" for the no-link lists),
// and a short idle time-out.
class Environment
{
public:
    bool start(int idleTimeoutMs = 1500)
    {
        if (!m_home.isValid() || !m_service.start())
            return false;
        qRegisterMetaType<PlayListItem *>("PlayListItem*");
        DbTest::useHome(m_home, m_service.baseUrl());
        {
            QSettings ini(ConfigFile::path(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Download/idle_timeout_ms"), idleTimeoutMs);
        }
        if (!GlobalVariables::systemSetting)
            GlobalVariables::systemSetting = new Entity_Setting;
        if (!GlobalVariables::currentUserInfo)
            GlobalVariables::currentUserInfo = new Entity_Userinfo;
        const QString base = m_service.baseUrl();
        GlobalVariables::replaceServerLists(servers(base + QStringLiteral("/low/")), servers(base + QStringLiteral("/high/")),
                                            servers(base + QStringLiteral("/nolink/")),
                                            servers(base + QStringLiteral("/nolink/")),
                                            servers(base + QStringLiteral("/high/")));
        return freshStore();
    }

    bool freshStore()
    {
        GlobalVariables::g_databaseManager = nullptr;
        if (!DbTest::startFreshStore(m_store))
            return false;
        GlobalVariables::g_databaseManager = m_store.data();
        m_work.reset(new QTemporaryDir);
        m_service.clearFailures();
        m_service.clearRequests();
        return m_work->isValid();
    }

    void stop()
    {
        GlobalVariables::g_databaseManager = nullptr;
        m_store.reset();
        m_work.reset();
    }

    FakeService &service() { return m_service; }
    DatabaseManager *store() { return m_store.data(); }
    QString workFolder() const { return m_work->path() + QStringLiteral("/download_cache"); }
    // The quality folder of format, as a download folder has one.
    QString finalFolder(const QString &format = QStringLiteral("320k")) const
    {
        return m_work->path() + QStringLiteral("/music/") + format;
    }

    // A track queued as the purchase dialogs queue it, served by the fake
    // at "/high/2016/<tag>.mp3" (or "/low/..." for 64k).
    Entity_Music music(const QString &tag, const QString &format = QStringLiteral("320k"))
    {
        Entity_Music m;
        m.musicid = 7;
        m.name = tag;
        m.upload_url = QStringLiteral("2016/%1.mp3").arg(tag);
        m.local_url = finalFolder(format) + QLatin1Char('/') + tag + QStringLiteral(".mp3");
        m.local_folder = workFolder() + QLatin1Char('/') + tag + QStringLiteral(".mp3");
        m.musickey = tag + QLatin1Char('_') + format;
        m.format = format;
        m.status = QStringLiteral("waiting");
        m.thread_count = 1;
        return m;
    }

    // Queues the track in the store and gives its row as the queue loader
    // does.
    PlayListItem *queue(const QString &tag, const QString &format = QStringLiteral("320k"))
    {
        Entity_Music m = music(tag, format);
        if (!m_store->insertMusicDownloadLog(&m))
            return nullptr;
        const QList<PlayListItem *> rows = m_store->getMusicDownloadLogList();
        PlayListItem *found = nullptr;
        for (PlayListItem *row : rows) {
            if (!found && row->value(PlayListItem::MusicKey) == m.musickey)
                found = row;
            else
                delete row;
        }
        return found;
    }

    static QString servedPath(const PlayListItem *row)
    {
        const QString prefix = row->value(PlayListItem::Format) == QLatin1String("64k") ? QStringLiteral("/low/")
                                                                                          : QStringLiteral("/high/");
        return prefix + row->value(PlayListItem::UploadUrl);
    }

private:
    QTemporaryDir m_home;
    FakeService m_service;
    QScopedPointer<DatabaseManager> m_store;
    std::unique_ptr<QTemporaryDir> m_work;
};

} // namespace DownloadTest

#include "player/pagetrackimporter.h"

#include <QScopedPointer>

#include "database/databasemanager.h"
#include "playback/entity_music.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "player/playlistmodel.h"
#include "service/pagemessage.h"

namespace {
const int kDefaultList = 1;
} // namespace

QString PageTrackImporter::importToDefaultList(const QString &pageText, DatabaseManager *store)
{
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(pageText, &ok);
    if (!ok || records.isEmpty() || !store)
        return QString();
    QString firstAddress;
    for (const PageMessage::Record &record : records) {
        QScopedPointer<Entity_Music> music(PageMessage::musicFromRecord(record));
        if (!music || music->upload_url.isEmpty())
            continue;
        if (music->musickey.isEmpty())
            music->musickey = QString::number(music->musicid);
        if (firstAddress.isEmpty())
            firstAddress = music->upload_url;
        if (!store->checkIsExistFolderMusic(kDefaultList, music->upload_url))
            store->insertFolderMusicList(music.data(), kDefaultList);
    }
    return firstAddress;
}

void PageTrackImporter::selectDefaultList(FoldersModel *column)
{
    if (!column)
        return;
    for (int row = 0; row < column->count(); ++row) {
        if (column->item(row)->FolderID() == QString::number(kDefaultList)) {
            column->setCurrent(row);
            return;
        }
    }
}

int PageTrackImporter::rowOf(const PlayListModel *list, const QString &playAddress)
{
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->value(PlayListItem::UploadUrl) == playAddress)
            return row;
    }
    return -1;
}

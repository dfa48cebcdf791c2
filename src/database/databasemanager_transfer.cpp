/*
 * Keeps the queue of music to transfer in transfer_music_list, read in id order so that the row
 * added first comes first. upload_url decides whether an item is queued already, while musickey
 * names a row for later lookups, status changes and deletion; insertTransferMusicList takes the
 * first and gives back the second. A row with status "saved" is waiting: getOneTransferMusic()
 * picks the first such row, and resetStartedTransferMusic turns "started" rows back into waiting
 * ones.
 */
#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/musicrows.h"
#include "playback/playlistitem.h"

namespace {
// These spellings are compared as stored. updateTransferMusicStatus writes whatever text it is
// given, so a caller has to use the same words for the row to be found by them again.
const QString kSaved = QStringLiteral("saved");
const QString kStarted = QStringLiteral("started");
}

QList<PlayListItem *> DatabaseManager::getTransferMusicList()
{
    QList<PlayListItem *> items;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT %1 FROM transfer_music_list ORDER BY id ASC").arg(MusicRows::selectColumns())))
        return items;
    // The last argument numbers the items from 1: the first row is read while the list is still
    // empty, giving 0 + 1.
    while (q.next())
        items << MusicRows::readItem(q, 0, items.size() + 1);
    return items;
}

PlayListItem *DatabaseManager::getOneTransferMusic()
{
    QSqlQuery q;
    // Picking a row does not change it. The same row comes back on the next call until its status
    // is changed or it is deleted.
    if (!select(q, QStringLiteral("SELECT %1 FROM transfer_music_list WHERE status = ? ORDER BY id ASC LIMIT 1")
                       .arg(MusicRows::selectColumns()),
                {kSaved})
        || !q.next())
        return nullptr;
    return MusicRows::readItem(q, 0, 1);
}

PlayListItem *DatabaseManager::getOneTransferMusic(QString musickey)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT %1 FROM transfer_music_list WHERE musickey = ? ORDER BY id ASC")
                       .arg(MusicRows::selectColumns()),
                {text(musickey)}))
        return nullptr;
    // The last matching row, numbered among the matches.
    PlayListItem *item = nullptr;
    qint64 position = 0;
    while (q.next()) {
        // Frees the match before this one, and does nothing on the first pass, when item is null.
        // With three matches the third is returned, with position 3.
        delete item;
        item = MusicRows::readItem(q, 0, ++position);
    }
    return item;
}

QString DatabaseManager::findTransferMusicKey(QString upload_url)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT musickey FROM transfer_music_list WHERE upload_url = ? ORDER BY id ASC LIMIT 1"),
                {text(upload_url)})
        || !q.next())
        return QString();
    return MusicRows::cellText(q.value(0));
}

bool DatabaseManager::checkTransferMusicList(PlayListItem *item)
{
    if (!item)
        return false;
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT 1 FROM transfer_music_list WHERE upload_url = ? LIMIT 1"),
                  {text(item->value(PlayListItem::UploadUrl))})
        && q.next();
}

QString DatabaseManager::insertTransferMusicList(PlayListItem *item)
{
    if (!item)
        return QString();
    // The same converted text serves the lookup, the guard in the INSERT and the final lookup, so
    // the three cannot disagree.
    const QString address = text(item->value(PlayListItem::UploadUrl));
    {
        // The inner block destroys the query, and so ends its read of the table, before the INSERT
        // below writes to it.
        QSqlQuery q;
        if (!select(q, QStringLiteral("SELECT musickey FROM transfer_music_list WHERE upload_url = ? ORDER BY id ASC LIMIT 1"),
                    {address}))
            return QString();
        // Already queued: the row keeps its status and its place.
        if (q.next())
            return MusicRows::cellText(q.value(0));
    }
    QVariantList values;
    if (!MusicRows::valuesFromItem(*item, &values))
        return QString();
    // The address goes last because its mark, in the WHERE clause, comes after those of the
    // written columns.
    values << address;
    if (!execute(QStringLiteral("INSERT INTO transfer_music_list (%1) SELECT %2 "
                                "WHERE NOT EXISTS (SELECT 1 FROM transfer_music_list WHERE upload_url = ?)")
                     .arg(MusicRows::insertColumns(), MusicRows::placeholders(MusicRows::WriteColumnCount)),
                 values))
        return QString();
    // The key is read back from the table and not taken from the item. If the guard found a row
    // with this address and inserted nothing, the key of that row is returned.
    return findTransferMusicKey(address);
}

bool DatabaseManager::deleteTransferMusicList(QString musickey)
{
    return execute(QStringLiteral("DELETE FROM transfer_music_list WHERE musickey = ?"), {text(musickey)});
}

bool DatabaseManager::deleteTransferMusicLists(QString musicids)
{
    // Every entry is checked before anything is deleted: one bad entry
    // rejects the whole text.
    QList<qint64> ids;
    // Splitting an empty text would give one empty entry, not none, so empty text is kept away
    // from the split and stands for no ids.
    if (!musicids.isEmpty()) {
        const QStringList entries = musicids.split(QLatin1Char(','));
        for (const QString &entry : entries) {
            qint64 id = 0;
            if (!MusicRows::wholeNumber(entry, &id))
                return false;
            ids << id;
        }
    }
    return deleteTransferMusicLists(ids);
}

bool DatabaseManager::deleteTransferMusicLists(const QList<qint64> &musicids)
{
    QVariantList ids;
    for (qint64 id : musicids)
        ids << id;
    // These rows are chosen by musicid, unlike in deleteTransferMusicList, which goes by musickey.
    return executeEach(QStringLiteral("DELETE FROM transfer_music_list WHERE musicid = ?"), ids);
}

bool DatabaseManager::deleteAllTransferMusicList()
{
    return execute(QStringLiteral("DELETE FROM transfer_music_list"));
}

bool DatabaseManager::updateTransferMusicStatus(QString musickey, QString status)
{
    return execute(QStringLiteral("UPDATE transfer_music_list SET status = ? WHERE musickey = ?"),
                   {text(status), text(musickey)});
}

bool DatabaseManager::resetStartedTransferMusic()
{
    // Started rows would otherwise be passed over by getOneTransferMusic(), which looks for
    // "saved" alone. The new status is bound first, the old one second.
    return execute(QStringLiteral("UPDATE transfer_music_list SET status = ? WHERE status = ?"), {kSaved, kStarted});
}

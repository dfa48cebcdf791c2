#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/musicrows.h"
#include "database/taskdatafile.h"
#include "playback/downloadstatus.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"

namespace {

// The download tables' rows carry the site's name as their album.
const QString kAlbum = QStringLiteral("Quindar");
// What the item form of the queue insert stores as the thread count.
constexpr int kItemThreadCount = 4;

// Musickeys in the quoted form "'a','b'": each key in single quotes, none
// holding a quote, separated by commas without blanks. Empty text is an
// empty list. False for anything else.
bool parseQuotedKeys(const QString &text, QStringList *keys)
{
    QStringList out;
    if (!text.isEmpty()) {
        const QStringList pieces = text.split(QLatin1Char(','));
        for (const QString &piece : pieces) {
            if (piece.size() < 2 || !piece.startsWith(QLatin1Char('\'')) || !piece.endsWith(QLatin1Char('\'')))
                return false;
            const QString key = piece.mid(1, piece.size() - 2);
            if (key.contains(QLatin1Char('\'')))
                return false;
            out << key;
        }
    }
    *keys = out;
    return true;
}

// Musickeys as values to bind, each as text that is never null.
QVariantList boundKeys(const QStringList &keys)
{
    QVariantList values;
    for (const QString &key : keys)
        values << MusicRows::bindText(key);
    return values;
}

// A queue row is added unless one with the same value in keyColumn is
// queued; test and insert are one statement. The key's value is bound last,
// after the written columns and the file length.
QString queueInsert(const QString &keyColumn)
{
    return QStringLiteral("INSERT INTO musicdownlog (%1, filelength) SELECT %2 "
                          "WHERE NOT EXISTS (SELECT 1 FROM musicdownlog WHERE %3 = ?)")
        .arg(MusicRows::insertColumns(), MusicRows::placeholders(MusicRows::WriteColumnCount + 1), keyColumn);
}

// A finished download is added unless its musickey is stored, bound last.
QString finishedInsert()
{
    return QStringLiteral("INSERT INTO musicdowned (%1) SELECT %2 "
                          "WHERE NOT EXISTS (SELECT 1 FROM musicdowned WHERE musickey = ?)")
        .arg(MusicRows::insertColumns(), MusicRows::placeholders(MusicRows::WriteColumnCount));
}

// A new item from the first `count` columns of the query's row, column i
// going to keys[i]; key 10, the play address, is the upload address again.
PlayListItem *itemFromRow(const QSqlQuery &q, const int *keys, int count, int position)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Id, QString::number(position));
    for (int i = 0; i < count; ++i)
        item->setValue(keys[i], MusicRows::cellText(q.value(i)));
    item->setValue(PlayListItem::Url, item->value(PlayListItem::UploadUrl));
    return item;
}

} // namespace

// --- queue: musicdownlog -------------------------------------------------------

bool DatabaseManager::insertMusicDownloadLog(Entity_Music *music)
{
    if (!music)
        return false;
    QVariantList values = MusicRows::valuesFromMusic(*music);
    values[MusicRows::W_status] = text(music->status);
    values[MusicRows::W_Album] = kAlbum;
    values << music->thread_count << text(music->musickey);
    return insertedRow(queueInsert(QStringLiteral("musickey")), values);
}

bool DatabaseManager::insertMusicDownloadLog(PlayListItem *item)
{
    QVariantList values;
    if (!item || !MusicRows::valuesFromItem(*item, &values))
        return false;
    values[MusicRows::W_Album] = kAlbum;
    values << kItemThreadCount << values.at(MusicRows::W_upload_url);
    return insertedRow(queueInsert(QStringLiteral("upload_url")), values);
}

bool DatabaseManager::updateMusicDownloadLogStatus(QString upload_url, QString status)
{
    return execute(QStringLiteral("UPDATE musicdownlog SET status = ? WHERE upload_url = ?"), {text(status), text(upload_url)});
}

bool DatabaseManager::updateMusicDownloadLogRealFileSize(QString upload_url, QString size)
{
    qint64 bytes = 0;
    if (!MusicRows::wholeNumber(size, &bytes))
        return false;
    return updateMusicDownloadLogRealFileSize(upload_url, bytes);
}

bool DatabaseManager::updateMusicDownloadLogRealFileSize(QString upload_url, qint64 size)
{
    return execute(QStringLiteral("UPDATE musicdownlog SET realfilesize = ? WHERE upload_url = ?"), {size, text(upload_url)});
}

qint64 DatabaseManager::getMusicDownloadedRealSize(QString upload_url)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT realfilesize FROM musicdownlog WHERE upload_url = ? ORDER BY id LIMIT 1"),
                {text(upload_url)})
        || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

bool DatabaseManager::deleteMusicDownloadLog(QString upload_url)
{
    return execute(QStringLiteral("DELETE FROM musicdownlog WHERE upload_url = ?"), {text(upload_url)});
}

bool DatabaseManager::deleteMusicDownloadLog2(QString musickey)
{
    return execute(QStringLiteral("DELETE FROM musicdownlog WHERE musickey = ?"), {text(musickey)});
}

bool DatabaseManager::deleteMusicDownloadLog3(QString musickeys)
{
    QStringList keys;
    if (!parseQuotedKeys(musickeys, &keys))
        return false;
    return deleteMusicDownloadLog3(keys);
}

bool DatabaseManager::deleteMusicDownloadLog3(const QStringList &musickeys)
{
    // All keys go, or none: a re-download must not find half its old rows.
    return executeEach(QStringLiteral("DELETE FROM musicdownlog WHERE musickey = ?"), boundKeys(musickeys));
}

bool DatabaseManager::deleteAllMusicDownloadLog()
{
    return execute(QStringLiteral("DELETE FROM musicdownlog"));
}

bool DatabaseManager::findMusicDownloadLog(QString musickey)
{
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT 1 FROM musicdownlog WHERE musickey = ? "
                                    "UNION ALL SELECT 1 FROM musicdowned WHERE musickey = ? LIMIT 1"),
                  {text(musickey), text(musickey)})
        && q.next();
}

QList<PlayListItem *> DatabaseManager::getMusicDownloadLogList()
{
    QList<PlayListItem *> items;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT musicid, name, playtime, upload_url, TuiJian, uploadhy, filesize, downdjbi, ding, "
                                  "cai, HYhomeID, musictype, musickey, format, local_url, local_folder, status "
                                  "FROM musicdownlog ORDER BY id ASC")))
        return items;
    // Keys in the order of the selection above.
    static const int keys[] = {PlayListItem::MusicId,  PlayListItem::Name,     PlayListItem::PlayTime,
                               PlayListItem::UploadUrl, PlayListItem::TuiJian, PlayListItem::UploadHy,
                               PlayListItem::FileSize, PlayListItem::DownDjbi, PlayListItem::Ding,
                               PlayListItem::Cai,      PlayListItem::HYhomeID, PlayListItem::MusicType,
                               PlayListItem::MusicKey, PlayListItem::Format,   PlayListItem::LocalUrl,
                               PlayListItem::LocalFolder};
    while (q.next()) {
        PlayListItem *item = itemFromRow(q, keys, int(sizeof(keys) / sizeof(keys[0])), items.size() + 1);
        // Only "waiting" and "stop" are stored; a task that was running or
        // had failed when the program ended waits again.
        const bool stopped = q.value(16).toString() == DownloadStatus::Stopped;
        item->setValue(PlayListItem::Status, stopped ? DownloadStatus::Stopped : DownloadStatus::Waiting);
        items << item;
    }
    q = QSqlQuery();

    for (PlayListItem *item : qAsConst(items)) {
        qint64 total = 0;
        qint64 received = 0;
        if (TaskDataFile::read(TaskDataFile::pathFor(item->value(PlayListItem::LocalFolder)), &total, &received)) {
            item->setValue(PlayListItem::TotalBytes, QString::number(total));
            item->setValue(PlayListItem::ReceivedBytes, QString::number(received));
        }
    }
    return items;
}

// --- finished downloads: musicdowned ------------------------------------------

bool DatabaseManager::insertMusicDownloaded(PlayListItem *item)
{
    // A finished download plays from its file, whatever type the item had;
    // the type it had is therefore no reason to refuse it.
    const qint64 playsFromFile = 1;
    QVariantList values;
    if (!item || !MusicRows::valuesFromItem(*item, &values, &playsFromFile))
        return false;
    values[MusicRows::W_Album] = kAlbum;
    values << values.at(MusicRows::W_musickey);
    return insertedRow(finishedInsert(), values);
}

bool DatabaseManager::insertMusicDownloaded(Entity_Music *music)
{
    if (!music)
        return false;
    QVariantList values = MusicRows::valuesFromMusic(*music);
    values[MusicRows::W_Album] = kAlbum;
    values << text(music->musickey);
    return insertedRow(finishedInsert(), values);
}

bool DatabaseManager::deleteMusicDownloaded(QString local_url)
{
    return execute(QStringLiteral("DELETE FROM musicdowned WHERE local_url = ?"), {text(local_url)});
}

bool DatabaseManager::deleteMusicDownloaded2(QString musickey)
{
    return execute(QStringLiteral("DELETE FROM musicdowned WHERE musickey = ?"), {text(musickey)});
}

bool DatabaseManager::deleteMusicDownloaded3(QString musickeys)
{
    QStringList keys;
    if (!parseQuotedKeys(musickeys, &keys))
        return false;
    return deleteMusicDownloaded3(keys);
}

bool DatabaseManager::deleteMusicDownloaded3(const QStringList &musickeys)
{
    return executeEach(QStringLiteral("DELETE FROM musicdowned WHERE musickey = ?"), boundKeys(musickeys));
}

bool DatabaseManager::deleteMusicDownloadedAll(QString local_url, QString musickey)
{
    execute(QStringLiteral("DELETE FROM musicdowned WHERE local_url = ?"), {text(local_url)});
    execute(QStringLiteral("DELETE FROM recent_music_list WHERE musickey = ?"), {text(musickey)});
    return execute(QStringLiteral("DELETE FROM local_music_list WHERE musickey = ?"), {text(musickey)});
}

bool DatabaseManager::findMusicDownloaded(QString local_url)
{
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT 1 FROM musicdowned WHERE local_url = ? LIMIT 1"), {text(local_url)}) && q.next();
}

bool DatabaseManager::isDownloadPathTaken(QString local_url, QString musickey)
{
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT 1 FROM musicdowned WHERE local_url = ? AND musickey <> ? "
                                    "UNION ALL SELECT 1 FROM musicdownlog WHERE local_url = ? AND musickey <> ? LIMIT 1"),
                  {text(local_url), text(musickey), text(local_url), text(musickey)})
        && q.next();
}

int DatabaseManager::getMusicDownloadedCount()
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT count(*) FROM musicdowned")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

QList<PlayListItem *> DatabaseManager::getMusicDownloadedList()
{
    QList<PlayListItem *> items;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT musicid, name, playtime, local_url, TuiJian, uploadhy, filesize, downdjbi, ding, "
                                  "cai, HYhomeID, musictype, musickey, format FROM musicdowned ORDER BY id ASC")))
        return items;
    // The file is the play address: local_url goes into keys 18 and 10.
    static const int keys[] = {PlayListItem::MusicId,  PlayListItem::Name,      PlayListItem::PlayTime,
                               PlayListItem::UploadUrl, PlayListItem::TuiJian,  PlayListItem::UploadHy,
                               PlayListItem::FileSize, PlayListItem::DownDjbi,  PlayListItem::Ding,
                               PlayListItem::Cai,      PlayListItem::HYhomeID,  PlayListItem::MusicType,
                               PlayListItem::MusicKey, PlayListItem::Format};
    while (q.next())
        items << itemFromRow(q, keys, int(sizeof(keys) / sizeof(keys[0])), items.size() + 1);
    return items;
}

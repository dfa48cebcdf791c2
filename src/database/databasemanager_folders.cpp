#include "database/databasemanager.h"

#include <QFileInfo>
#include <QHash>
#include <QScopedPointer>
#include <QSet>
#include <QSqlQuery>
#include <QVector>

#include <memory>

#include "database/entity_folder.h"
#include "database/musicrows.h"
#include "database/sqlitereader.h"
#include "database/sqlitestatement.h"
#include "database/storetransaction.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"
#include "utility/fileutils.h"

namespace {

// Inside the store's write transaction (BEGIN IMMEDIATE, or a savepoint of
// one) no other connection writes between a look-up and the insert that
// follows it, so a song or a link is looked up first and inserted only when
// it is missing. An INSERT ... SELECT ... WHERE NOT EXISTS on the same table
// would do both in one statement, but SQLite copies the selected row into a
// temporary table first, which made it cost as much as the look-up and the
// insert together.
QByteArray insertSongSql()
{
    return QStringLiteral("INSERT INTO local_music_list (%1) VALUES (%2)")
        .arg(MusicRows::insertColumns(), MusicRows::placeholders(MusicRows::WriteColumnCount))
        .toUtf8();
}

// Rows a multi-row insert carries. A batch of tracks stores its new songs
// and links this many at a time, so that SQLite sets up the insert (the
// table, its four indexes and its key counter) once per statement rather than
// once per row.
constexpr int kRowsPerInsert = 32;

QByteArray insertSongsSql(int rows)
{
    QStringList tuples;
    const QString tuple = QStringLiteral("(%1)").arg(MusicRows::placeholders(MusicRows::WriteColumnCount));
    for (int i = 0; i < rows; ++i)
        tuples << tuple;
    return QStringLiteral("INSERT INTO local_music_list (%1) VALUES %2")
        .arg(MusicRows::insertColumns(), tuples.join(QStringLiteral(", ")))
        .toUtf8();
}

QByteArray linkSongsSql(int rows)
{
    QStringList tuples;
    for (int i = 0; i < rows; ++i)
        tuples << QStringLiteral("(?, ?)");
    return QStringLiteral("INSERT INTO folder_music_list (musickey, folderid) VALUES %1")
        .arg(tuples.join(QStringLiteral(", ")))
        .toUtf8();
}

const char kFindSongKey[] = "SELECT musickey FROM local_music_list WHERE upload_url = ? ORDER BY id LIMIT 1";
// "+folderid" keeps SQLite off the folderid index, which would read every
// link of the list; the musickey index finds the one row.
const char kFindLink[] = "SELECT 1 FROM folder_music_list WHERE musickey = ? AND +folderid = ? LIMIT 1";
const char kLinkSong[] = "INSERT INTO folder_music_list (musickey, folderid) VALUES (?, ?)";

// The statements that store a song and link it to a list, prepared once on
// one connection and run for every track of a batch: parsing them again for
// each track would cost more than running them. Run them only inside a
// transaction of the connection (see above).
//
// Used on the thread that owns the connection only.
class SongStatements
{
public:
    explicit SongStatements(const QSqlDatabase &db)
        : m_db(db)
        , m_insert(db, insertSongSql().constData())
        , m_find(db, kFindSongKey)
        , m_findLink(db, kFindLink)
        , m_link(db, kLinkSong)
    {
    }

    bool isReady() const
    {
        return m_insert.isValid() && m_find.isValid() && m_findLink.isValid() && m_link.isValid();
    }

    // The key of the stored song with the item's address: the item's own
    // when it is new, the stored one when a song already holds the address
    // (it keeps its values and its key whatever the item says); empty when
    // neither.
    QString storeSong(const PlayListItem &item)
    {
        const QString address = MusicRows::bindText(item.value(PlayListItem::UploadUrl));
        bool found = false;
        QString key;
        if (!m_find.bindText(0, address) || !m_find.firstText(&found, &key))
            return QString();
        if (found)
            return key;
        // Songs are reached only through their key: one without a key could
        // never be linked to a list, nor deleted, and would stay for good.
        const QString musickey = MusicRows::bindText(item.value(PlayListItem::MusicKey));
        if (musickey.isEmpty() || !MusicRows::bindItem(m_insert, 0, item) || !m_insert.run() || m_insert.changes() != 1)
            return QString();
        return musickey;
    }

    // True when a link was made; *failed (when given) tells a statement
    // that failed from a link that was there already.
    bool link(const QString &musickey, int folderid, bool *failed = nullptr)
    {
        bool found = false;
        bool ran = m_findLink.bindText(0, musickey) && m_findLink.bindInteger(1, folderid)
            && m_findLink.firstText(&found);
        if (ran && !found)
            ran = m_link.bindText(0, musickey) && m_link.bindInteger(1, folderid) && m_link.run();
        if (failed)
            *failed = !ran;
        return ran && !found;
    }

    // The tracks stored and linked to the list, as storeSong() and link()
    // would one after the other, kRowsPerInsert at a time; true when the
    // last one was linked. An item that fails leaves the others stored.
    // listed, when given, holds one flag per item and takes true for each
    // item whose address the list held already: linked before, or by an
    // earlier item of this call. inList, when given, holds one flag per
    // item and takes true for each item the list holds once the call is
    // done: listed before, or linked by it.
    bool storeInList(const QList<PlayListItem *> &items, int folderid, QVector<bool> *listed = nullptr,
                     QVector<bool> *inList = nullptr)
    {
        bool last = false;
        for (int first = 0; first < items.size(); first += kRowsPerInsert)
            last = storeChunk(items, first, qMin(kRowsPerInsert, items.size() - first), folderid, listed, inList);
        return last;
    }

private:
    // Items first to first + count - 1; true when the last one was linked.
    bool storeChunk(const QList<PlayListItem *> &items, int first, int count, int folderid, QVector<bool> *listed,
                    QVector<bool> *inList)
    {
        // The key each item ends with (empty: not stored), and the new song
        // it waits on. A second item with the address of a song this chunk
        // adds takes that song, as it would once the song is stored.
        QVector<QString> keys(count);
        // The key is that of a song of the item's address (stored, or added
        // by this chunk), not the item's own.
        QVector<bool> keyOfAddress(count, false);
        QVector<int> songOf(count, -1);
        QVector<const PlayListItem *> songs;
        QStringList songKeys;
        QHash<QString, int> songOfAddress;
        SqliteStatement *manyRows = insertSongsStatement();
        for (int i = 0; i < count; ++i) {
            const PlayListItem *item = items.at(first + i);
            if (!item)
                continue;
            const QString address = MusicRows::bindText(item->value(PlayListItem::UploadUrl));
            const auto added = songOfAddress.constFind(address);
            if (added != songOfAddress.constEnd()) {
                songOf[i] = added.value();
                keys[i] = songKeys.at(songOf[i]);
                keyOfAddress[i] = true;
                continue;
            }
            bool found = false;
            if (!m_find.bindText(0, address) || !m_find.firstText(&found, &keys[i]))
                continue;
            if (found) {
                keyOfAddress[i] = true;
                continue;
            }
            // Songs are reached only through their key: one without a key
            // could never be linked to a list, nor deleted, and would stay
            // for good. A new song's values are bound at once, in its row of
            // the many-row insert.
            const QString key = MusicRows::bindText(item->value(PlayListItem::MusicKey));
            const bool bound = manyRows ? MusicRows::bindItem(*manyRows, songs.size() * MusicRows::WriteColumnCount, *item)
                                        : MusicRows::bindItem(m_insert, 0, *item);
            if (key.isEmpty() || !bound)
                continue;
            songOf[i] = songs.size();
            songOfAddress.insert(address, songOf[i]);
            keys[i] = key;
            songs << item;
            songKeys << key;
        }
        const QVector<bool> songStored = storeSongs(songs, manyRows);
        for (int i = 0; i < count; ++i) {
            if (songOf[i] >= 0 && !songStored.at(songOf[i]))
                keys[i].clear();
        }
        // An item whose address a song holds already (stored through
        // another list, or by an earlier item here) is linked under that
        // song's key, not its own: it takes that key, or a removal from the
        // list by the item's key would unlink nothing and the track would
        // come back at the next reading.
        for (int i = 0; i < count; ++i) {
            if (keyOfAddress.at(i) && !keys.at(i).isEmpty())
                items.at(first + i)->setValue(PlayListItem::MusicKey, keys.at(i));
        }

        // A key this chunk links already is not linked twice, as the look-up
        // would find it once it is stored.
        QVector<int> linkOf(count, -1);
        QVector<bool> linkedBefore(count, false);
        QStringList links;
        QSet<QString> linkedKeys;
        for (int i = 0; i < count; ++i) {
            if (keys.at(i).isEmpty() || linkedKeys.contains(keys.at(i)))
                continue;
            bool found = false;
            if (!m_findLink.bindText(0, keys.at(i)) || !m_findLink.bindInteger(1, folderid)
                || !m_findLink.firstText(&found))
                continue;
            if (found) {
                linkedBefore[i] = true;
                continue;
            }
            linkOf[i] = links.size();
            linkedKeys.insert(keys.at(i));
            links << keys.at(i);
        }
        const QVector<bool> linkStored = insertLinks(links, folderid);
        // Only a link that is there for certain counts: a failed look-up or
        // insert says nothing about the list.
        QSet<QString> linkedNow;
        for (int i = 0; i < count; ++i) {
            if (linkOf.at(i) >= 0 && linkStored.at(linkOf.at(i)))
                linkedNow.insert(keys.at(i));
        }
        if (inList) {
            for (int i = 0; i < count; ++i)
                (*inList)[first + i] = !keys.at(i).isEmpty() && (linkedBefore.at(i) || linkedNow.contains(keys.at(i)));
        }
        if (listed) {
            // A new song whose own key some other link holds is not in the
            // list by its address.
            for (int i = 0; i < count; ++i) {
                if (keyOfAddress.at(i) && (linkedBefore.at(i) || (linkOf.at(i) < 0 && linkedNow.contains(keys.at(i)))))
                    (*listed)[first + i] = true;
            }
        }
        const int lastOne = count - 1;
        return linkOf.at(lastOne) >= 0 && linkStored.at(linkOf.at(lastOne));
    }

    // The many-row insert of songs, prepared when first wanted; null when it
    // does not prepare, and the songs are then inserted one by one.
    SqliteStatement *insertSongsStatement()
    {
        if (!m_insertSongs)
            m_insertSongs.reset(new SqliteStatement(m_db, insertSongsSql(kRowsPerInsert).constData()));
        return m_insertSongs->isValid() ? m_insertSongs.get() : nullptr;
    }

    // Whether each song was stored. A full set of rows is in manyRows
    // already; fewer go one by one.
    QVector<bool> storeSongs(const QVector<const PlayListItem *> &songs, SqliteStatement *manyRows)
    {
        if (manyRows && songs.size() == kRowsPerInsert) {
            const bool stored = manyRows->run() && manyRows->changes() == songs.size();
            return QVector<bool>(songs.size(), stored);
        }
        QVector<bool> stored(songs.size(), false);
        for (int row = 0; row < songs.size(); ++row)
            stored[row] = MusicRows::bindItem(m_insert, 0, *songs.at(row)) && m_insert.run() && m_insert.changes() == 1;
        return stored;
    }

    // Whether each link was stored: a full set of rows in one statement,
    // fewer (or all, when that statement does not prepare) one by one.
    QVector<bool> insertLinks(const QStringList &keys, int folderid)
    {
        if (keys.size() == kRowsPerInsert && !m_linkSongs)
            m_linkSongs.reset(new SqliteStatement(m_db, linkSongsSql(kRowsPerInsert).constData()));
        if (keys.size() == kRowsPerInsert && m_linkSongs->isValid()) {
            bool bound = true;
            for (int row = 0; bound && row < keys.size(); ++row)
                bound = m_linkSongs->bindText(2 * row, keys.at(row)) && m_linkSongs->bindInteger(2 * row + 1, folderid);
            const bool stored = bound && m_linkSongs->run() && m_linkSongs->changes() == keys.size();
            return QVector<bool>(keys.size(), stored);
        }
        QVector<bool> stored(keys.size(), false);
        for (int row = 0; row < keys.size(); ++row)
            stored[row] = m_link.bindText(0, keys.at(row)) && m_link.bindInteger(1, folderid) && m_link.run();
        return stored;
    }

    QSqlDatabase m_db;
    SqliteStatement m_insert;
    SqliteStatement m_find;
    SqliteStatement m_findLink;
    SqliteStatement m_link;
    // Prepared when a chunk first has a full set of rows to insert.
    std::unique_ptr<SqliteStatement> m_insertSongs;
    std::unique_ptr<SqliteStatement> m_linkSongs;
};

} // namespace

QList<Entity_Folder *> *DatabaseManager::getFolderList()
{
    auto *list = new QList<Entity_Folder *>;
    QSqlQuery q;
    // A list without sortid (just created) sorts before all others.
    if (!select(q, QStringLiteral("SELECT id, folder_name, music_count FROM folder ORDER BY sortid ASC, id ASC")))
        return list;
    while (q.next()) {
        auto *folder = new Entity_Folder;
        folder->id = q.value(0).toLongLong();
        folder->folder_name = q.value(1).toString();
        folder->music_count = q.value(2).toInt();
        list->append(folder);
    }
    return list;
}

int DatabaseManager::insertFolder(Entity_Folder *folder)
{
    if (!folder)
        return 0;
    QSqlQuery q;
    if (!select(q, QStringLiteral("INSERT INTO folder (folder_name, music_count) VALUES (?, ?)"),
                {text(folder->folder_name), folder->music_count}))
        return 0;
    return q.lastInsertId().toInt();
}

int DatabaseManager::findFolder(QString folder_name)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT id FROM folder WHERE folder_name = ? ORDER BY id LIMIT 1"), {text(folder_name)})
        || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool DatabaseManager::updateFolder(int id, QString folder_name, int sortid)
{
    return execute(QStringLiteral("UPDATE folder SET folder_name = ?, sortid = ? WHERE id = ?"),
                   {text(folder_name), sortid, id});
}

bool DatabaseManager::clearFolderMusic(int folderid)
{
    if (folderid == 0)
        return false;
    // The links and the songs they leave unlinked go together: a list that
    // reports empty is empty.
    StoreTransaction transaction(connection());
    if (!transaction.isActive())
        return false;
    if (!execute(QStringLiteral("DELETE FROM folder_music_list WHERE folderid = ?"), {folderid}))
        return false;
    // Every song no list links any more goes, not only this list's.
    if (!execute(QStringLiteral("DELETE FROM local_music_list WHERE NOT EXISTS "
                                "(SELECT 1 FROM folder_music_list f WHERE f.musickey = local_music_list.musickey)")))
        return false;
    return transaction.commit();
}

bool DatabaseManager::deleteFolder(int id)
{
    if (id == 0)
        return false;
    StoreTransaction transaction(connection());
    if (!transaction.isActive())
        return false;
    if (!execute(QStringLiteral("DELETE FROM folder_music_list WHERE folderid = ?"), {id}))
        return false;
    if (!execute(QStringLiteral("DELETE FROM folder WHERE id = ?"), {id}))
        return false;
    return transaction.commit();
}

bool DatabaseManager::checkIsExistFolderMusic(int folderid, QString upload_url)
{
    QSqlQuery q;
    // From the song of that address (one row by its index) to its links:
    // "+folderid" keeps SQLite off the folderid index, which would walk
    // every link of a long list for each test.
    return select(q, QStringLiteral("SELECT 1 FROM local_music_list m JOIN folder_music_list f ON f.musickey = m.musickey "
                                    "WHERE m.upload_url = ? AND +f.folderid = ? LIMIT 1"),
                  {text(upload_url), folderid})
        && q.next();
}

bool DatabaseManager::isMusicKeyFree(const QString &musickey)
{
    // Each look-up goes through the table's musickey index.
    static const char *const tables[] = {"local_music_list",    "folder_music_list", "default_music_list",
                                         "lastplay_music_list", "recent_music_list", "transfer_music_list",
                                         "musicdownlog",        "musicdowned"};
    QStringList held;
    QVariantList keys;
    for (const char *table : tables) {
        held << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE musickey = ?)").arg(QLatin1String(table));
        keys << text(musickey);
    }
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT ") + held.join(QStringLiteral(" OR ")), keys) && q.next()
        && q.value(0).toInt() == 0;
}

QList<PlayListItem *> DatabaseManager::getFolderMusicList(int folderid)
{
    qint64 lastLink = 0;
    return getFolderMusicListAfter(folderid, 0, 1, &lastLink);
}

QList<PlayListItem *> DatabaseManager::getFolderMusicListAfter(int folderid, qint64 afterLink, qint64 firstPosition,
                                                               qint64 *lastLink)
{
    *lastLink = afterLink;
    // Lists run to many thousand tracks: read past Qt's driver.
    SqliteReader rows(connection(),
                      QStringLiteral("SELECT f.id, %1 FROM folder_music_list f JOIN local_music_list m ON m.musickey = f.musickey "
                                     "WHERE f.folderid = ? AND f.id > ? ORDER BY f.id ASC, m.id ASC")
                          .arg(MusicRows::selectColumns(QStringLiteral("m."))),
                      {folderid, afterLink});
    // Row by row on the caller's thread. Helper threads making the items
    // while this one stepped through the statement brought a window over
    // 200,000 stored tracks up no sooner on a real display (2 cores: 215
    // against 208 ms without; 4 cores: 247 against 220 ms).
    QList<PlayListItem *> items;
    while (rows.next()) {
        *lastLink = rows.text(0).toLongLong();
        items << MusicRows::readItem(rows, 1, firstPosition + items.size());
    }
    return items;
}

QList<PlayListItem *> DatabaseManager::getLocalMusicList()
{
    QList<PlayListItem *> items;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT %1 FROM local_music_list WHERE local_url <> ''").arg(MusicRows::selectColumns())))
        return items;
    // local_url is column 9 of the selection.
    while (q.next()) {
        if (QFileInfo(FileUtils::getFullPath(q.value(9).toString())).isFile())
            items << MusicRows::readItem(q, 0, items.size() + 1);
    }
    return items;
}

bool DatabaseManager::insertFolderMusicList(QList<PlayListItem *> items, int folderid)
{
    return insertFolderMusicList(items, folderid, nullptr);
}

bool DatabaseManager::insertFolderMusicList(const QList<PlayListItem *> &items, int folderid, QVector<bool> *listed,
                                            QVector<bool> *inList)
{
    // Nothing is known to be listed until the batch has landed.
    if (listed)
        listed->fill(false, items.size());
    if (inList)
        inList->fill(false, items.size());
    // One transaction for the batch, so that it lands in one write, and the
    // statements prepared once for all of its tracks. An item that fails
    // leaves the others stored, as when they are added one by one.
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    StoreTransaction transaction(db);
    if (!transaction.isActive()) {
        // The statements need a transaction around them: without one, each
        // track is stored in one of its own.
        bool last = false;
        for (int i = 0; i < items.size(); ++i) {
            last = insertFolderMusicList(items.at(i), folderid);
            if (inList && items.at(i))
                (*inList)[i] = last || checkIsExistFolderMusic(folderid, items.at(i)->value(PlayListItem::UploadUrl));
        }
        return last;
    }
    bool last = false;
    {
        SongStatements statements(db);
        if (!statements.isReady())
            return false;
        last = statements.storeInList(items, folderid, listed, inList);
    }
    // A commit that fails rolls the whole batch back: nothing was stored,
    // and nothing can be said of the list.
    if (!transaction.commit()) {
        if (listed)
            listed->fill(false);
        if (inList)
            inList->fill(false);
        return false;
    }
    return last;
}

bool DatabaseManager::insertFolderMusicList(PlayListItem *item, int folderid)
{
    if (!item)
        return false;
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    // The song and its link land together: a song stored without the link
    // would belong to no list. Leaving early rolls back what was written.
    StoreTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    bool linked = false;
    {
        SongStatements statements(db);
        if (!statements.isReady())
            return false;
        const QString musickey = statements.storeSong(*item);
        // An empty key would link every song stored without a key, or none.
        if (musickey.isEmpty())
            return false;
        bool failed = false;
        linked = statements.link(musickey, folderid, &failed);
        if (failed)
            return false;
    }
    // A link the key had already keeps the song: it is in the list (and the
    // call still says that no link was made).
    return transaction.commit() && linked;
}

bool DatabaseManager::insertFolderMusicList(Entity_Music *music, int folderid)
{
    if (!music)
        return false;
    // The item made by the record rule has no album and a numeric musicid
    // and type, so it stores exactly the record's columns.
    QScopedPointer<PlayListItem> item(TrackConversion::itemFromMusic(*music));
    return insertFolderMusicList(item.data(), folderid);
}

QString DatabaseManager::insertLocalMusicList(PlayListItem *item)
{
    if (!item)
        return QString();
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return QString();
    StoreTransaction transaction(db);
    if (!transaction.isActive())
        return QString();
    QString musickey;
    {
        SongStatements statements(db);
        if (!statements.isReady())
            return QString();
        musickey = statements.storeSong(*item);
    }
    return transaction.commit() ? musickey : QString();
}

bool DatabaseManager::deleteFolderMusicList(QString musickey, int folderid)
{
    execute(QStringLiteral("DELETE FROM folder_music_list WHERE musickey = ? AND +folderid = ?"), {text(musickey), folderid});
    return deleteLocalMusicList(musickey);
}

bool DatabaseManager::deleteFolderMusicLists(const QStringList &musickeys, int folderid)
{
    StoreTransaction transaction(connection());
    if (!transaction.isActive())
        return false;
    for (const QString &musickey : musickeys) {
        if (!execute(QStringLiteral("DELETE FROM folder_music_list WHERE musickey = ? AND +folderid = ?"),
                     {text(musickey), folderid}))
            return false;
    }
    // A song still linked elsewhere stays; this answer is not the unlink's.
    for (const QString &musickey : musickeys)
        deleteLocalMusicList(musickey);
    return transaction.commit();
}

bool DatabaseManager::deleteLocalMusicList(QString musickey)
{
    const QString key = text(musickey);
    {
        QSqlQuery q;
        if (!select(q, QStringLiteral("SELECT 1 FROM folder_music_list WHERE musickey = ? LIMIT 1"), {key}))
            return false;
        if (q.next())
            return false;
    }
    // Guarded again in the statement: a link made by another thread since
    // the test keeps the song.
    return execute(QStringLiteral("DELETE FROM local_music_list WHERE musickey = ? "
                                  "AND NOT EXISTS (SELECT 1 FROM folder_music_list WHERE musickey = ?)"),
                   {key, key});
}

QString DatabaseManager::findLocalMusicKey(QString upload_url)
{
    QSqlQuery q;
    if (!select(q, kFindSongKey, {text(upload_url)}) || !q.next())
        return QString();
    return MusicRows::cellText(q.value(0));
}

qint64 DatabaseManager::findLocalMusicID(QString upload_url)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT musicid FROM local_music_list WHERE upload_url = ? ORDER BY id LIMIT 1"),
                {text(upload_url)})
        || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// --- default_music_list: created by the schema, unused by the program ------

QList<Entity_Music *> *DatabaseManager::getDefaultMusicList()
{
    auto *list = new QList<Entity_Music *>;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT musicid, name, playtime, upload_url, TuiJian, uploadhy, filesize, downdjbi, "
                                  "ding, cai, HYhomeID, musictype, musickey FROM default_music_list ORDER BY id ASC")))
        return list;
    while (q.next()) {
        auto *m = new Entity_Music;
        m->id = list->size() + 1;
        m->musicid = q.value(0).toLongLong();
        m->name = q.value(1).toString();
        m->playtime = q.value(2).toString();
        m->upload_url = q.value(3).toString();
        m->TuiJian = q.value(4).toString();
        m->uploadhy = q.value(5).toString();
        m->filesize = q.value(6).toString();
        m->downdjbi = q.value(7).toString();
        m->ding = q.value(8).toString();
        m->cai = q.value(9).toString();
        m->HYhomeID = q.value(10).toString();
        m->MusicType = q.value(11).toInt();
        m->musickey = q.value(12).toString();
        list->append(m);
    }
    return list;
}

bool DatabaseManager::insertDefaultMusicList(Entity_Music *music)
{
    if (!music)
        return false;
    return insertedRow(QStringLiteral("INSERT INTO default_music_list (musicid, name, playtime, filesize, uploadhy, downdjbi, "
                                      "TuiJian, upload_url, ding, cai, HYhomeID, musictype, status, Album, local_url, "
                                      "local_folder, format, musickey, sortkey) "
                                      "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'saved', 'Quindar', '', '', '', '', '' "
                                      "WHERE NOT EXISTS (SELECT 1 FROM default_music_list WHERE musicid = ?)"),
                       {music->musicid, text(music->name), text(music->playtime), text(music->filesize), text(music->uploadhy),
                        text(music->downdjbi), text(music->TuiJian), text(music->upload_url), text(music->ding),
                        text(music->cai), text(music->HYhomeID), music->MusicType, music->musicid});
}

bool DatabaseManager::deleteDefaultMusicList(qint64 musicid)
{
    if (musicid == 0)
        return execute(QStringLiteral("DELETE FROM default_music_list"));
    return execute(QStringLiteral("DELETE FROM default_music_list WHERE musicid = ?"), {musicid});
}

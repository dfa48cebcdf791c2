// The music-row conversions as every table that shares them uses them: an
// item written as a row and read back, a record written as a row and read
// back, the numbering of key 12 and the tracks that cannot be stored.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "../../racechecktestmain.h"
#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"
#include "database/musicrows.h"
#include "../../playback/entitymusictext.h"
#include "playback/entity_music.h"
#include "playback/trackconversion.h"

using DbTest::Peek;
using TrackTest::Items;

namespace {

// One music-row table behind the store's own write and read operations.
struct Table
{
    QString name;
    int firstPosition;
};

// Picks the store's own insert by table name, so the tests run through the same calls the program
// makes. A name that matches no branch gives false.
bool store(DatabaseManager &db, const QString &table, PlayListItem *item)
{
    // Folder 1 is used for storing, reading and clearing alike; the three helpers must agree on it
    // or a stored item would not be found again.
    if (table == QLatin1String("local_music_list"))
        return db.insertFolderMusicList(item, 1);
    if (table == QLatin1String("recent_music_list"))
        return db.insertMusicRecent(item);
    if (table == QLatin1String("lastplay_music_list"))
        return db.insertLastPlayMusicList({item});
    // This insert answers with a value rather than a bool; an empty one counts as not stored.
    if (table == QLatin1String("transfer_music_list"))
        return !db.insertTransferMusicList(item).isEmpty();
    return false;
}

// Stores several items in the table's own way (the last-play list is one
// list saved at once).
bool storeAll(DatabaseManager &db, const QString &table, const QList<PlayListItem *> &items)
{
    if (table == QLatin1String("lastplay_music_list"))
        return db.insertLastPlayMusicList(items);
    bool ok = true;
    // store() stands before "&& ok" so that it still runs after an earlier item failed; the other
    // way round, the first failure would skip all later items.
    for (PlayListItem *item : items)
        ok = store(db, table, item) && ok;
    return ok;
}

// In storing order (the recent list reads newest first).
QList<PlayListItem *> read(DatabaseManager &db, const QString &table)
{
    if (table == QLatin1String("local_music_list"))
        return db.getFolderMusicList(1);
    if (table == QLatin1String("recent_music_list")) {
        // Three items stored as x, y, z come back as z, y, x; the reversal lets the tests compare
        // all four tables against one storing order.
        QList<PlayListItem *> items = db.getMusicRecentList(-1);
        std::reverse(items.begin(), items.end());
        return items;
    }
    if (table == QLatin1String("lastplay_music_list"))
        return db.getLastPlayMusicList();
    if (table == QLatin1String("transfer_music_list"))
        return db.getTransferMusicList();
    // An unknown table name reads as an empty list, so the size checks in the tests catch it.
    return {};
}

// Empties one table through the store. The last-play list is emptied by saving an empty list,
// since saving replaces what was there.
void clear(DatabaseManager &db, const QString &table)
{
    if (table == QLatin1String("local_music_list"))
        db.clearFolderMusic(1);
    else if (table == QLatin1String("recent_music_list"))
        db.clearMusicRecent();
    else if (table == QLatin1String("lastplay_music_list"))
        db.insertLastPlayMusicList({});
    else if (table == QLatin1String("transfer_music_list"))
        db.deleteAllTransferMusicList();
}

// Fills the data rows shared by the tests that run once for each table. "first" is the position
// the table gives its first row: the last-play list counts from 0, the others from 1.
void addTables()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("first");
    QTest::newRow("local list") << "local_music_list" << 1;
    QTest::newRow("recent plays") << "recent_music_list" << 1;
    QTest::newRow("last-play list") << "lastplay_music_list" << 0;
    QTest::newRow("phone queue") << "transfer_music_list" << 1;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so every table and every bad value meets
// a fresh store and no row depends on what an earlier one left behind.
class tst_MusicRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }
    void init()
    {
        QVERIFY(DbTest::startFreshStore(m_db));
    }
    // Destroys the manager after each run, so the next init() does not start with the previous
    // store still held.
    void cleanup() { m_db.reset(); }

    void itemRoundTrip_data() { addTables(); }
    void itemRoundTrip()
    {
        QFETCH(QString, table);
        QFETCH(int, first);
        QScopedPointer<PlayListItem> item(TrackTest::fullItem(QStringLiteral("a")));
        QVERIFY(store(*m_db, table, item.data()));

        Items back(read(*m_db, table));
        QCOMPARE(back.size(), 1);
        // An item does not come back quite as it went in: key 12 now holds the row's position.
        // readBack() is therefore given the first position, "0" for the last-play list and "1" for
        // the others.
        QCOMPARE(back.at(0)->metaData(), TrackTest::readBack(*item, QString::number(first)));

        // The 13-digit key is stored as a number, not cut to 32 bits and not
        // as text.
        const QStringList raw = Peek(DbTest::dbPath()).rows(
            QStringLiteral("SELECT musicid, typeof(musicid), musictype, filelength, status, sortkey FROM %1").arg(table));
        // Cells are joined by bars. 2026121395745 is far above 2147483647, the largest signed
        // 32-bit number, so a cut would show here. Nothing follows the last bar because sortkey is
        // empty.
        QCOMPARE(raw, QStringList{QStringLiteral("2026121395745|integer|1|0|saved|")});
    }

    void absentKeysReadBackEmpty_data() { addTables(); }
    void absentKeysReadBackEmpty()
    {
        QFETCH(QString, table);
        PlayListItem item;
        // The id and the type have to be numbers or the item is refused, as unstorableTrack()
        // shows, and the local list is joined to its folder by musickey. The item therefore
        // carries these three and nothing else.
        item.setValue(PlayListItem::MusicId, QStringLiteral("5"));
        item.setValue(PlayListItem::MusicType, QStringLiteral("0"));
        item.setValue(PlayListItem::MusicKey, QStringLiteral("5_64k"));
        QVERIFY(store(*m_db, table, &item));
        Items back(read(*m_db, table));
        QCOMPARE(back.size(), 1);
        // Every key 0, 10 to 30 is present, empty where the item had nothing.
        for (int key : {0, 10, 11, 14, 15, 16, 17, 18, 20, 21, 22, 23, 25, 26, 28, 29}) {
            // Presence is checked apart from the value, because comparing with an empty text does
            // not prove that the key is there.
            QVERIFY2(back.at(0)->hasValue(key), qPrintable(QString::number(key)));
            // QString treats null and empty as equal, so this comparison cannot tell a NULL cell
            // from empty text; the query after the loop does that.
            QCOMPARE(back.at(0)->value(key), QString());
        }
        // Stored as empty text, not as NULL.
        QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM %1 WHERE name IS NULL OR Album IS NULL").arg(table)).toInt(), 0);
    }

    void keyTwelveNumbersTheRead_data() { addTables(); }
    void keyTwelveNumbersTheRead()
    {
        QFETCH(QString, table);
        QFETCH(int, first);
        // Rows whose ids do not start at 1.
        Items old({TrackTest::fullItem(QStringLiteral("old1"), QStringLiteral("1")),
                   TrackTest::fullItem(QStringLiteral("old2"), QStringLiteral("2"))});
        // Two rows go in and out again before the three under test, so a position copied from a
        // row's id instead of counted during the read can show up as a wrong number.
        QVERIFY(storeAll(*m_db, table, old.list()));
        clear(*m_db, table);

        Items items({TrackTest::fullItem(QStringLiteral("x"), TrackTest::clockKey(1)),
                     TrackTest::fullItem(QStringLiteral("y"), TrackTest::clockKey(2)),
                     TrackTest::fullItem(QStringLiteral("z"), TrackTest::clockKey(3))});
        QVERIFY(storeAll(*m_db, table, items.list()));
        // With first = 1 this is "1", "2", "3"; with first = 0 it is "0", "1", "2".
        const QStringList want{QString::number(first), QString::number(first + 1), QString::number(first + 2)};
        // The second pass shows that the count starts afresh with each read and does not run on
        // from the one before.
        for (int pass = 0; pass < 2; ++pass) {
            Items back(read(*m_db, table));
            QCOMPARE(back.values(PlayListItem::MusicKey),
                     QStringList({TrackTest::clockKey(1), TrackTest::clockKey(2), TrackTest::clockKey(3)}));
            QStringList positions = back.values(PlayListItem::Id);
            // read() has already turned the recent list into storing order, which leaves its
            // positions as 3, 2, 1; they are turned back before the comparison.
            if (table == QLatin1String("recent_music_list"))
                std::reverse(positions.begin(), positions.end());   // newest is "1"
            QCOMPARE(positions, want);
        }
    }

    void unstorableTrack_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("value");
        const QList<QPair<const char *, const char *>> tables{{"local list", "local_music_list"},
                                                               {"recent plays", "recent_music_list"},
                                                               {"last-play list", "lastplay_music_list"},
                                                               {"phone queue", "transfer_music_list"}};
        // Four tables with five bad values each make twenty runs. The number after the table is
        // the item key that gets spoiled: 13 for the musicid, 27 for the musictype.
        for (const auto &t : tables) {
            const QString table = QLatin1String(t.second);
            QTest::addRow("%s: empty musicid", t.first) << table << 13 << "";
            QTest::addRow("%s: musicid with letters", t.first) << table << 13 << "12a";
            QTest::addRow("%s: musicid with a blank", t.first) << table << 13 << " 12";
            // Twenty nines exceed even the unsigned 64-bit maximum of 18446744073709551615, so the
            // text is all digits and still has no 64-bit value.
            QTest::addRow("%s: musicid past 64 bits", t.first) << table << 13 << "99999999999999999999";
            QTest::addRow("%s: musictype not a number", t.first) << table << 27 << "one";
        }
    }
    void unstorableTrack()
    {
        QFETCH(QString, table);
        QFETCH(int, key);
        QFETCH(QString, value);
        QScopedPointer<PlayListItem> item(TrackTest::fullItem(QStringLiteral("bad")));
        // The item is complete and storable until this one key is overwritten, so a refusal can
        // only come from the value under test.
        item->setValue(key, value);
        QVERIFY(!store(*m_db, table, item.data()));
        // A refused item must leave no partly filled row behind.
        QCOMPARE(Peek(DbTest::dbPath()).count(table), 0);
        // Nothing is linked for a song that was not stored.
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("folder_music_list")), 0);
    }

    // A long list read past Qt's driver: every row must come back as the
    // row-by-row reading over Qt's driver gives it, in order and numbered,
    // whatever its cells hold (texts repeated from the row before or not,
    // Chinese, empty, null, numbers, reals, blobs).
    void longListReadsAsRowByRow_data()
    {
        // The row counts sit on and around multiples of 1024, the size at which the reading
        // changes its way of working. If that size changes in the reader, these numbers have to
        // follow, or the edges are no longer tested.
        QTest::addColumn<int>("tracks");
        QTest::newRow("one short of the first batch") << 1023;
        QTest::newRow("exactly the rows read in place") << 1024;
        QTest::newRow("one row in a batch") << 1025;
        // 4113 rows: 1024 read in place, three full batches and a last one of 17.
        QTest::newRow("full and partial batches") << 1024 + 3 * 1024 + 17;
        // 13312 rows: 1024 read in place and then twelve full batches.
        QTest::newRow("more batches than may wait") << 1024 + 12 * 1024;
    }

    void longListReadsAsRowByRow()
    {
        QFETCH(int, tracks);
        QList<PlayListItem *> stored;
        // The fields change at different paces so that many mixtures of repeated and new cells
        // occur. The play time, for one, is 00:00 for tracks 0 to 4, 01:00 for 5 to 9, 02:00 for
        // 10 to 14, and 00:00 again from 15.
        for (int i = 0; i < tracks; ++i) {
            auto *item = new PlayListItem;
            item->setValue(PlayListItem::Name, i % 3 ? QStringLiteral("track %1").arg(i) : QStringLiteral("舞曲 %1").arg(i));
            item->setValue(PlayListItem::MusicId, TrackTest::clockKey(i));
            item->setValue(PlayListItem::MusicKey, i % 4 ? TrackTest::clockKey(i) : TrackTest::clockKey(i) + QStringLiteral("_64k"));
            // Runs of equal texts, and texts that come back after a change.
            item->setValue(PlayListItem::PlayTime, QStringLiteral("0%1:00").arg((i / 5) % 3));
            item->setValue(PlayListItem::FileSize, QStringLiteral("11.7 MB"));
            // Text and nothing take turns, so a cell wrongly carried over from the row before
            // would show at once.
            item->setValue(PlayListItem::UploadHy, i % 2 ? QStringLiteral("System") : QString());
            const QString path = QStringLiteral("/home/dj/音乐/%1.mp3").arg(i);
            item->setValue(PlayListItem::UploadUrl, path);
            // Equal to the upload path in five rows of six, and different in the sixth, so the two
            // columns cannot be taken for one another unnoticed.
            item->setValue(PlayListItem::LocalUrl, i % 6 ? path : QStringLiteral("/elsewhere/%1.mp3").arg(i));
            item->setValue(PlayListItem::LocalFolder, QStringLiteral("/home/dj/音乐"));
            item->setValue(PlayListItem::MusicType, QString::number(i % 2));
            stored << item;
        }
        Items owner(stored);
        QVERIFY(m_db->insertFolderMusicList(stored, 1));
        // Cells of the kinds a file written elsewhere may hold.
        const QString db = DbTest::dbPath();
        {
            // A separate named connection changes the file behind the store. The block matters:
            // the query and the handle must be gone before removeDatabase() below, or Qt reports
            // the connection as still in use.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cells"));
            raw.setDatabaseName(db);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            // The divisors 7, 13, 11 and 17 share no factor, so odd cells also meet in one row: id
            // 77 has both a NULL ding and a blob in cai.
            QVERIFY(q.exec(QStringLiteral("UPDATE local_music_list SET ding = NULL WHERE id % 7 = 0")));
            // SQLite keeps 2.5 as a real even in an integer column, because turning it into an
            // integer would lose the fraction.
            QVERIFY(q.exec(QStringLiteral("UPDATE local_music_list SET filelength = 2.5 WHERE id % 13 = 0")));
            QVERIFY(q.exec(QStringLiteral("UPDATE local_music_list SET cai = X'68c3a9' WHERE id % 11 = 0")));
            // Only musicid is removed. The folder link goes by musickey, so these rows still
            // belong to the folder and the expected count stays the same.
            QVERIFY(q.exec(QStringLiteral("UPDATE local_music_list SET musicid = NULL WHERE id % 17 = 0")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cells"));

        Items back(m_db->getFolderMusicList(1));
        QCOMPARE(back.size(), tracks);

        QSqlDatabase reference = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
        reference.setDatabaseName(db);
        QVERIFY(reference.open());
        {
            QSqlQuery q(reference);
            // Has to list the same rows in the same order as getFolderMusicList(1): by folder link
            // first, then by song id. selectColumns() supplies the columns that readItem() takes
            // from index 0 on.
            QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM folder_music_list f JOIN local_music_list m ON m.musickey = f.musickey "
                                          "WHERE f.folderid = 1 ORDER BY f.id ASC, m.id ASC")
                               .arg(MusicRows::selectColumns(QStringLiteral("m.")))));
            for (int row = 0; row < tracks; ++row) {
                QVERIFY(q.next());
                // The position is row + 1 because the local list counts from 1.
                QScopedPointer<PlayListItem> want(MusicRows::readItem(q, 0, row + 1));
                if (back.at(row)->metaData() != want->metaData())
                    QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(row)));
            }
            // Together with the size check above, this proves that neither reading has a row the
            // other lacks.
            QVERIFY(!q.next());
        }
        reference.close();
        // Assigning an empty handle lets go of the connection. While "reference" still referred to
        // it, removeDatabase() would find it in use.
        reference = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    }

    void recordRoundTripThroughTheLocalList()
    {
        Entity_Music m;
        // An id unlike the position the row will get, so the check at the end can tell that 41 was
        // not carried through; it comes back as 1.
        m.id = 41;
        m.musicid = Q_INT64_C(2026121395745);
        // Both kinds of quotes, a comma and Chinese text would break or change a statement built
        // by pasting values into SQL.
        m.name = QStringLiteral("舞曲 It's \"live\", 1");
        m.upload_url = QStringLiteral("/music/o'neil.mp3");
        m.local_url = QStringLiteral("/home/dj/音乐/o'neil.mp3");
        m.local_folder = QStringLiteral("/home/dj/音乐");
        m.playtime = QStringLiteral("05:07");
        m.filesize = QStringLiteral("11.7 MB");
        m.uploadhy = QStringLiteral("DJ 小明");
        m.downdjbi = QStringLiteral("3");
        m.TuiJian = QStringLiteral("2");
        m.HYhomeID = QStringLiteral("9981");
        m.ding = QStringLiteral("12");
        m.cai = QStringLiteral("1");
        m.djname = QStringLiteral("not stored");
        m.MusicType = 1;
        m.status = QStringLiteral("downing");
        m.thread_count = 4;
        // More than 32 bits can hold as a signed number, and still expected back as 0, since a row
        // does not keep a record's length.
        m.filelength = Q_INT64_C(3221225472);
        m.musickey = QStringLiteral("2026121395745");
        m.format = QStringLiteral("flac");
        QVERIFY(m_db->insertFolderMusicList(&m, 1));

        Items back(m_db->getFolderMusicList(1));
        QCOMPARE(back.size(), 1);
        // The record was given no album, so the row must read back with an empty one.
        QCOMPARE(back.at(0)->value(PlayListItem::Album), QString());
        QScopedPointer<Entity_Music> record(TrackConversion::musicFromItem(*back.at(0)));

        // What a row keeps of a record: the position as id, status "saved",
        // no file length; djname and thread count never reach a row.
        Entity_Music want = m;
        want.id = 1;
        want.status = QStringLiteral("saved");
        want.filelength = 0;
        want.djname.clear();
        want.thread_count = 0;
        QCOMPARE(describeMusic(*record), describeMusic(want));
    }

private:
    // Declared before m_db and so destroyed after it: the store is closed before its folder is
    // deleted.
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_db;
};

SONVI_RACE_CHECKED_GUILESS_MAIN(tst_MusicRows)
#include "tst_musicrows.moc"

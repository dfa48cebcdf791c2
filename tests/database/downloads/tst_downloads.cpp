// The download queue and the finished downloads: queued tasks come back
// after a restart with their progress read from the task data files, sizes
// past 2 GiB survive, and only the operation of its own empties the queue.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"
#include "database/taskdatafile.h"
#include "playback/entity_music.h"

using DbTest::count;
using DbTest::Peek;
using TrackTest::Items;

namespace {

// Builds a queue entry whose address, file, work file and key all derive from the tag, so two
// entries with different tags differ in each of them. The music id does not: it is 1000 plus the
// length of the tag, so "a", "b" and "c" share 1001. The quotes and the non-ASCII character in the
// name put quoting and encoding to the test on each insert. Nothing is created on disk;
// local_folder is just a path below workFolder.
Entity_Music queued(const QString &tag, const QString &workFolder)
{
    Entity_Music m;
    m.musicid = 1000 + tag.size();
    m.name = QStringLiteral("曲 '%1'").arg(tag);
    m.upload_url = QStringLiteral("/2016/%1.mp3").arg(tag);
    m.local_url = QStringLiteral("/downloads/320k/%1.mp3").arg(tag);
    m.local_folder = workFolder + QLatin1Char('/') + tag + QStringLiteral(".tmp");
    m.playtime = QStringLiteral("06:00");
    m.filesize = QStringLiteral("14.1 MB");
    m.musickey = tag + QStringLiteral("_320k");
    m.format = QStringLiteral("320k");
    m.status = QStringLiteral("waiting");
    m.thread_count = 2;
    return m;
}

// Replaces the content of the file and reports whether the full text was taken. An empty text
// counts as success, since 0 bytes written equals size 0, and leaves an empty file behind. The
// file is closed when f goes out of scope, so a reader that comes after the call finds the text
// flushed.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

// Each test, and each data row of it, works on a store and a work folder of its own, so row counts
// and ids can be given as exact numbers. Checks go two ways: through the manager's methods for
// what a caller sees, and through Peek for what the table really holds.
class tst_Downloads : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of the tests. A failed check here makes Qt Test skip them, so none of them
    // runs without the test home.
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }
    // Qt Test calls this before each data row as well, not just once for each test function, so no
    // row sees the queue of the one before.
    void init()
    {
        QVERIFY(DbTest::startFreshStore(m_db));
        m_work.reset(new QTemporaryDir);
    }
    // The manager goes first, the work folder after it; deleting the folder object also removes
    // the task data files written there.
    void cleanup()
    {
        m_db.reset();
        m_work.reset();
    }

    // A piece is a record when it has four fields: number, start, end, current. The received size
    // is the sum of current minus start, the total is the end of the last record. For "two
    // records" that is 1200 - 0 plus 6000 - 5000, so 2200 of 9000.
    void taskDataText_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("received");
        QTest::newRow("one record") << ";0,0,5000,1200" << qint64(5000) << qint64(1200);
        QTest::newRow("two records") << ";0,0,5000,1200;1,5000,9000,6000" << qint64(9000) << qint64(2200);
        // The order in the text decides, not the record number: record 0 stands last, so its end
        // 5000 is the total, though 9000 is larger. The received sum stays 1000 + 1200.
        QTest::newRow("last end counts, not the largest") << ";1,5000,9000,6000;0,0,5000,1200" << qint64(5000) << qint64(2200);
        QTest::newRow("no leading semicolon") << "0,0,5000,1200" << qint64(5000) << qint64(1200);
        QTest::newRow("empty pieces") << ";;0,0,5000,1200;" << qint64(5000) << qint64(1200);
        QTest::newRow("three fields") << ";0,0,5000" << qint64(0) << qint64(0);
        // Pieces with one field and with five are dropped without spoiling the record in front of
        // them.
        QTest::newRow("malformed piece skipped") << ";0,0,5000,1200;x;1,2,3,4,5" << qint64(5000) << qint64(1200);
        // The start reads as 0, so 1200 - 0 is received; the record itself still counts.
        QTest::newRow("unreadable field is 0") << ";0,a,5000,1200" << qint64(5000) << qint64(1200);
        // 2684354560 from the first record plus 4294967296 - 3221225472 = 1073741824 from the
        // second gives 3758096384, which needs 64-bit arithmetic throughout.
        QTest::newRow("past 2 GiB") << ";0,0,3221225472,2684354560;1,3221225472,6442450944,4294967296"
                                    << Q_INT64_C(6442450944) << Q_INT64_C(3758096384);
        // Only a damaged file says these; none shows a bar past either end.
        QTest::newRow("more received than the whole") << ";0,0,5000,9000" << qint64(0) << qint64(0);
        // Current minus start is -4000 here. A negative size is turned into 0 of 0.
        QTest::newRow("current before start") << ";0,5000,9000,1000" << qint64(0) << qint64(0);
        // The last record sets the total to 100 while 5000 + 4000 + 100 = 9100 bytes are received,
        // so the order of records can also make a sum impossible.
        QTest::newRow("records past the last end") << ";0,0,5000,5000;1,5000,9000,9000;2,0,100,100" << qint64(0) << qint64(0);
        // The end and the current value fit into 64 bits, but current minus start does not: it is
        // twice the largest qint64. The check has to come before the subtraction, because signed
        // overflow is undefined in C++.
        QTest::newRow("difference past 64 bits") << ";0,-9223372036854775807,9223372036854775807,9223372036854775807"
                                                 << qint64(0) << qint64(0);
        // Each difference fits here, their sum does not, so the addition needs a check of its own.
        QTest::newRow("sum past 64 bits") << ";0,0,9223372036854775807,9223372036854775807;1,0,9223372036854775807,9223372036854775807"
                                          << qint64(0) << qint64(0);
    }
    // Both outputs start at -1, a value no row expects, so a parse that returns without setting
    // them fails the test instead of passing as 0.
    void taskDataText()
    {
        QFETCH(QString, word);
        QFETCH(qint64, total);
        QFETCH(qint64, received);
        qint64 t = -1;
        qint64 r = -1;
        TaskDataFile::parse(word, &t, &r);
        QCOMPARE(t, total);
        QCOMPARE(r, received);
    }

    // Three outcomes are kept apart: no file or no word in it leaves both keys unset, a word
    // without a usable record sets both to "0", and a good record sets its sizes.
    void queueAcrossRestart_data()
    {
        // Content of the task data file, or null for no file at all.
        QTest::addColumn<QByteArray>("file");
        // A null text here stands for a key that must not be set at all, which is different from
        // "0".
        QTest::addColumn<QString>("total");      // key 31, null when unset
        QTest::addColumn<QString>("received");   // key 32
        QTest::newRow("no file") << QByteArray() << QString() << QString();
        // QByteArray("") is empty but not null, so the test does create a file for this row,
        // unlike the row above.
        QTest::newRow("empty file") << QByteArray("") << QString() << QString();
        QTest::newRow("blanks only") << QByteArray(" \n\t ") << QString() << QString();
        QTest::newRow("one record") << QByteArray(";0,0,5000,1200") << "5000" << "1200";
        QTest::newRow("two records") << QByteArray(";0,0,5000,1200;1,5000,9000,6000") << "9000" << "2200";
        QTest::newRow("malformed") << QByteArray(";0,0,5000") << "0" << "0";
        // Leading blanks are skipped and the word ends at the blank after 1200, so the second
        // record is not read and the sizes are those of the first alone.
        QTest::newRow("first word only") << QByteArray("\n  ;0,0,5000,1200 ;1,5000,9000,6000") << "5000" << "1200";
        // 4294967296 is 2 to the power of 32 and would come out as 0 if it passed through 32 bits
        // anywhere between file and item.
        QTest::newRow("4 GiB file") << QByteArray(";0,0,4294967296,4294967000") << "4294967296" << "4294967000";
    }
    // Queues one download, writes its task data file, replaces the manager by a new one and checks
    // what the loaded row says. The work folder has to outlive the restart, as the progress is
    // read from there and not from the row.
    void queueAcrossRestart()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, total);
        QFETCH(QString, received);

        Entity_Music m = queued(QStringLiteral("a"), m_work->path());
        QVERIFY(m_db->insertMusicDownloadLog(&m));
        // The real size is stored in the row and does not depend on the task data file; the last
        // check expects the same 4 GiB for each data row, whatever the file says.
        QVERIFY(m_db->updateMusicDownloadLogRealFileSize(m.upload_url, QStringLiteral("4294967296")));
        if (!file.isNull())
            QVERIFY(writeText(TaskDataFile::pathFor(m.local_folder), file));

        // A new start of the program.
        m_db.reset(new DatabaseManager);
        // The new manager was built before reset() deleted the old one, so both exist for a
        // moment; the store is opened for the new one only here, after the old is gone.
        QVERIFY(m_db->start());

        Items queue(m_db->getMusicDownloadLogList());
        QCOMPARE(queue.size(), 1);
        PlayListItem *item = queue.at(0);
        QCOMPARE(item->value(PlayListItem::TotalBytes), total);
        // QString compares a null text equal to an empty one, so the comparison of values alone
        // would accept a key set to "". This line tells unset from empty.
        QCOMPARE(item->hasValue(PlayListItem::TotalBytes), !total.isNull());
        QCOMPARE(item->value(PlayListItem::ReceivedBytes), received);
        QCOMPARE(item->hasValue(PlayListItem::ReceivedBytes), !received.isNull());
        QCOMPARE(m_db->getMusicDownloadedRealSize(m.upload_url), Q_INT64_C(4294967296));
    }

    // Pins which field of the record lands under which key number of the loaded item, and what the
    // insert adds by itself. The fields that queued() leaves alone get distinct values, so two
    // swapped columns show up.
    void queueRowKeys()
    {
        Entity_Music m = queued(QStringLiteral("keys"), m_work->path());
        m.TuiJian = QStringLiteral("2");
        m.uploadhy = QStringLiteral("O'Neil");
        m.downdjbi = QStringLiteral("5");
        m.ding = QStringLiteral("3");
        m.cai = QStringLiteral("4");
        m.HYhomeID = QStringLiteral("77");
        m.MusicType = 0;
        QVERIFY(m_db->insertMusicDownloadLog(&m));
        // Read straight from the table: filelength holds the thread count 2 given by queued(), and
        // the real size starts at 0. Neither status nor album is left empty.
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT status, Album, filelength, realfilesize FROM musicdownlog")),
                 QStringList{QStringLiteral("waiting|Quindar|2|0")});

        Items queue(m_db->getMusicDownloadLogList());
        // The whole map is compared, so a key too many fails as well as a missing one. The service
        // address is expected twice, under 10 and 18; the finished row later holds another address
        // in that place.
        const QMap<int, QString> want{
            {0, m.name}, {10, m.upload_url}, {11, m.TuiJian}, {12, QStringLiteral("1")},
            {13, QString::number(m.musicid)}, {14, m.playtime}, {15, m.filesize}, {16, m.uploadhy},
            {17, m.downdjbi}, {18, m.upload_url}, {19, QStringLiteral("waiting")}, {20, m.local_url},
            {21, m.local_folder}, {22, m.format}, {24, m.musickey}, {25, m.ding}, {26, m.cai},
            {27, QStringLiteral("0")}, {28, m.HYhomeID}};
        QCOMPARE(queue.at(0)->metaData(), want);
    }

    // Of the stored words just "stop", spelled exactly so, survives loading. A download that was
    // running or had failed comes back as waiting, and so does an unknown, empty or differently
    // capitalised word.
    void storedStatus_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("stop") << "stop" << "stop";
        QTest::newRow("waiting") << "waiting" << "waiting";
        QTest::newRow("downing") << "downing" << "waiting";
        QTest::newRow("error") << "error" << "waiting";
        QTest::newRow("empty") << "" << "waiting";
        QTest::newRow("Stop") << "Stop" << "waiting";
    }
    // The word goes in through the update method and comes out through the list without a restart,
    // so the translation does not depend on a new start of the program.
    void storedStatus()
    {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        Entity_Music m = queued(QStringLiteral("s"), m_work->path());
        QVERIFY(m_db->insertMusicDownloadLog(&m));
        QVERIFY(m_db->updateMusicDownloadLogStatus(m.upload_url, stored));
        Items queue(m_db->getMusicDownloadLogList());
        QCOMPARE(queue.at(0)->value(PlayListItem::Status), loaded);
    }

    // The tags are inserted as c, a, b so that an order by key or name could not pass for the
    // order of insertion. They share one music id, which shows that an equal id does not make a
    // duplicate.
    void queueOrderAndDuplicates()
    {
        QStringList keys;
        for (const QString &tag : {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}) {
            Entity_Music m = queued(tag, m_work->path());
            QVERIFY(m_db->insertMusicDownloadLog(&m));
            keys << m.musickey;
        }
        // Same key, other address: still refused. A new address alone does not make a second queue
        // entry.
        Entity_Music dup = queued(QStringLiteral("a"), m_work->path());
        dup.upload_url = QStringLiteral("/another/address.mp3");
        QVERIFY(!m_db->insertMusicDownloadLog(&dup));
        QVERIFY(m_db->findMusicDownloadLog(QStringLiteral("a_320k")));
        // Key lookup is case-sensitive.
        QVERIFY(!m_db->findMusicDownloadLog(QStringLiteral("A_320k")));

        Items queue(m_db->getMusicDownloadLogList());
        QCOMPARE(queue.values(PlayListItem::MusicKey), keys);
        QCOMPARE(queue.values(PlayListItem::Id), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

        // The item form tests the address and stores four threads.
        QScopedPointer<PlayListItem> item(TrackTest::fullItem(QStringLiteral("i")));
        QVERIFY(m_db->insertMusicDownloadLog(item.data()));
        QVERIFY(!m_db->insertMusicDownloadLog(item.data()));
        QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT filelength FROM musicdownlog WHERE musickey = ?"),
                                              {item->value(PlayListItem::MusicKey)}).toInt(), 4);
    }

    // Sizes arrive as text. 2147483648 is one more than a signed 32-bit number can hold, and the
    // low 32 bits of 8589934592 are all zero, so a narrowed value would show. Text that is no
    // plain number is refused and the stored 777 stays.
    void realSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("small") << "5000" << true << qint64(5000);
        QTest::newRow("past 2 GiB") << "2147483648" << true << Q_INT64_C(2147483648);
        QTest::newRow("past 4 GiB") << "8589934592" << true << Q_INT64_C(8589934592);
        QTest::newRow("not a number") << "12 MB" << false << Q_INT64_C(777);
        QTest::newRow("empty") << "" << false << Q_INT64_C(777);
    }
    void realSize()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, stored);
        Entity_Music m = queued(QStringLiteral("r"), m_work->path());
        QVERIFY(m_db->insertMusicDownloadLog(&m));
        // A size that is neither the initial 0 nor one of the rows' values, so a refused update
        // that still wrote something would be seen.
        QVERIFY(m_db->updateMusicDownloadLogRealFileSize(m.upload_url, qint64(777)));
        QCOMPARE(m_db->updateMusicDownloadLogRealFileSize(m.upload_url, text), ok);
        QCOMPARE(m_db->getMusicDownloadedRealSize(m.upload_url), stored);
        // An address that is not queued reads as 0, the same as a fresh row without a known size;
        // a caller cannot tell the two apart by this method.
        QCOMPARE(m_db->getMusicDownloadedRealSize(QStringLiteral("/not/queued")), qint64(0));
    }

    // Pins that "all" is an ordinary value for the single deletes: it removes the row that bears
    // it and leaves the other. Emptying the queue takes deleteAllMusicDownloadLog().
    void deletesMatchLiterally()
    {
        // A track whose address, key or file is literally "all".
        Entity_Music all = queued(QStringLiteral("x"), m_work->path());
        all.upload_url = QStringLiteral("all");
        all.musickey = QStringLiteral("all");
        Entity_Music other = queued(QStringLiteral("y"), m_work->path());
        QVERIFY(m_db->insertMusicDownloadLog(&all));
        QVERIFY(m_db->insertMusicDownloadLog(&other));

        QVERIFY(m_db->deleteMusicDownloadLog(QStringLiteral("all")));
        QCOMPARE(count(QStringLiteral("musicdownlog")), 1);
        // This insert succeeds just because the delete above really removed the row; otherwise it
        // would be refused as a duplicate.
        QVERIFY(m_db->insertMusicDownloadLog(&all));
        QVERIFY(m_db->deleteMusicDownloadLog2(QStringLiteral("all")));
        QCOMPARE(count(QStringLiteral("musicdownlog")), 1);
        QVERIFY(!m_db->deleteMusicDownloadLog3(QStringLiteral("all")));   // not the quoted form
        QCOMPARE(count(QStringLiteral("musicdownlog")), 1);

        QVERIFY(m_db->insertMusicDownloadLog(&all));
        QVERIFY(m_db->deleteAllMusicDownloadLog());
        QCOMPARE(count(QStringLiteral("musicdownlog")), 0);

        // The finished table knows no "all" either.
        QScopedPointer<PlayListItem> done(TrackTest::fullItem(QStringLiteral("d")));
        QVERIFY(m_db->insertMusicDownloaded(done.data()));
        // Deleting something that is not there is reported as success; the count below shows that
        // the row stayed.
        QVERIFY(m_db->deleteMusicDownloaded(QStringLiteral("all")));
        QCOMPARE(m_db->getMusicDownloadedCount(), 1);
    }

    // The text form takes keys in single quotes, joined by commas with no blanks between them. It
    // is accepted or refused as a whole: in "unquoted piece" the first key is well formed, yet it
    // is not deleted either. An unknown key or an empty text is valid and deletes nothing.
    void keyListDelete_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("left");
        const QStringList all{QStringLiteral("a_64k"), QStringLiteral("b_64k"), QStringLiteral("c_64k")};
        QTest::newRow("two keys") << "'a_64k','c_64k'" << true << QStringList{QStringLiteral("b_64k")};
        QTest::newRow("one key") << "'b_64k'" << true << QStringList({QStringLiteral("a_64k"), QStringLiteral("c_64k")});
        QTest::newRow("unknown key") << "'z_64k'" << true << all;
        QTest::newRow("empty text") << "" << true << all;
        QTest::newRow("unquoted piece") << "'a_64k',c_64k" << false << all;
        QTest::newRow("blank after comma") << "'a_64k', 'c_64k'" << false << all;
        QTest::newRow("empty piece") << "'a_64k',,'c_64k'" << false << all;
        // Placed inside IN (...), this text would close the list early and add a condition that
        // holds for each row. It has to be refused by its form before it gets near a statement.
        QTest::newRow("injection") << "'a_64k') OR ('1'='1" << false << all;
        QTest::newRow("quote inside") << "'a_'64k'" << false << all;
    }
    // Queue and finished table get the same three keys, so one text must have the same effect and
    // the same answer in both.
    void keyListDelete()
    {
        QFETCH(QString, keys);
        QFETCH(bool, ok);
        QFETCH(QStringList, left);
        for (const QString &tag : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            Entity_Music m = queued(tag, m_work->path());
            // Replaces the "_320k" key of queued() by the one the data rows name.
            m.musickey = tag + QStringLiteral("_64k");
            QVERIFY(m_db->insertMusicDownloadLog(&m));
            QVERIFY(m_db->insertMusicDownloaded(&m));
        }
        QCOMPARE(m_db->deleteMusicDownloadLog3(keys), ok);
        QCOMPARE(m_db->deleteMusicDownloaded3(keys), ok);
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT musickey FROM musicdownlog ORDER BY id")), left);
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT musickey FROM musicdowned ORDER BY id")), left);
    }

    // The list form takes bare keys without quotes and has no format to refuse. The second key
    // contains a quote and SQL text; it must be compared as a plain value, match nothing and leave
    // the table and the other row in place.
    void keyListAsList()
    {
        for (const QString &tag : {QStringLiteral("a"), QStringLiteral("b")}) {
            Entity_Music m = queued(tag, m_work->path());
            QVERIFY(m_db->insertMusicDownloadLog(&m));
        }
        QVERIFY(m_db->deleteMusicDownloadLog3(QStringList{QStringLiteral("a_320k"), QStringLiteral("x'); DROP TABLE musicdownlog; --")}));
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT musickey FROM musicdownlog")), QStringList{QStringLiteral("b_320k")});
    }

    // Follows one download from the queue to the finished table and on to its deletion. In
    // between, a second track shows how the type is stored, and is removed again so that the later
    // counts concern the first one alone.
    void completeADownload()
    {
        Entity_Music m = queued(QStringLiteral("done"), m_work->path());
        QVERIFY(m_db->insertMusicDownloadLog(&m));
        Items queue(m_db->getMusicDownloadLogList());
        PlayListItem *item = queue.at(0);
        // Album and type are set to values that must not arrive: the stored row below shows
        // "Quindar" and type 1 instead.
        item->setValue(PlayListItem::Album, QStringLiteral("not stored"));
        item->setValue(PlayListItem::MusicType, QStringLiteral("0"));

        // The downloads page: store the finished row while key 18 still
        // holds the service address, then drop the queue row.
        QVERIFY(m_db->insertMusicDownloaded(item));
        QVERIFY(!m_db->insertMusicDownloaded(item));
        // At this point url() of the item is still the service address, the one the queue row is
        // found by. On the finished item further down it is the local file.
        QVERIFY(m_db->deleteMusicDownloadLog(item->url()));
        QCOMPARE(count(QStringLiteral("musicdownlog")), 0);
        QVERIFY(m_db->findMusicDownloadLog(m.musickey));   // found among the finished
        QVERIFY(m_db->findMusicDownloaded(m.local_url));
        QCOMPARE(m_db->getMusicDownloadedCount(), 1);
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT upload_url, status, Album, musictype FROM musicdowned")),
                 QStringList{m.upload_url + QStringLiteral("|saved|Quindar|1")});

        // The type is forced to 1 there, so an item whose key 27 is no
        // number is stored all the same, as type 1.
        Entity_Music other = queued(QStringLiteral("typeless"), m_work->path());
        QVERIFY(m_db->insertMusicDownloadLog(&other));
        Items queued2(m_db->getMusicDownloadLogList());
        PlayListItem *typeless = queued2.at(0);
        // The finished row is deleted in each round because a second insert of the same track
        // would be refused as a duplicate and hide the answer about the type.
        for (const QString &type : {QString(), QStringLiteral("stream")}) {
            typeless->setValue(PlayListItem::MusicType, type);
            QVERIFY2(m_db->insertMusicDownloaded(typeless), qPrintable(type));
            QVERIFY(m_db->deleteMusicDownloaded2(other.musickey));
        }
        QVERIFY(m_db->insertMusicDownloaded(typeless));
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT musictype FROM musicdowned WHERE musickey = '%1'")
                                                 .arg(other.musickey)),
                 QStringList{QStringLiteral("1")});
        // Clears the second track from both tables, so that one finished row is left for the
        // checks below.
        QVERIFY(m_db->deleteMusicDownloaded2(other.musickey));
        QVERIFY(m_db->deleteMusicDownloadLog(other.upload_url));

        Items finished(m_db->getMusicDownloadedList());
        QCOMPARE(finished.size(), 1);
        PlayListItem *f = finished.at(0);
        QCOMPARE(f->url(), m.local_url);
        QCOMPARE(f->value(PlayListItem::Url), m.local_url);
        QCOMPARE(f->value(PlayListItem::Id), QStringLiteral("1"));
        QCOMPARE(f->value(PlayListItem::MusicType), QStringLiteral("1"));
        // A finished item has no status, local address or work file of its own (19, 20, 21): its
        // file is already the main address.
        for (int key : {19, 20, 21, 23, 29, 30})
            QVERIFY2(!f->hasValue(key), qPrintable(QString::number(key)));

        // Deleting the file takes its history and local-list rows along.
        QScopedPointer<PlayListItem> song(TrackTest::fullItem(QStringLiteral("s")));
        // The history and list row is tied to the finished track by the key alone, as its address
        // is a different one.
        song->setValue(PlayListItem::MusicKey, m.musickey);
        QVERIFY(m_db->insertMusicRecent(song.data()));
        QVERIFY(m_db->insertFolderMusicList(song.data(), 1));
        QVERIFY(m_db->deleteMusicDownloadedAll(m.local_url, m.musickey));
        QCOMPARE(m_db->getMusicDownloadedCount(), 0);
        QCOMPARE(count(QStringLiteral("recent_music_list")), 0);
        QCOMPARE(count(QStringLiteral("local_music_list")), 0);
        // The row in folder_music_list is still there after the delete, unlike those in the other
        // two tables.
        QCOMPARE(count(QStringLiteral("folder_music_list")), 1);
    }

    // The record form of the insert follows the item form: a second insert of the same track is
    // refused, and the delete by key empties the table. Empty tables give empty lists.
    void finishedRecordForm()
    {
        Entity_Music m = queued(QStringLiteral("rec"), m_work->path());
        m.MusicType = 1;
        QVERIFY(m_db->insertMusicDownloaded(&m));
        QVERIFY(!m_db->insertMusicDownloaded(&m));
        QVERIFY(m_db->deleteMusicDownloaded2(m.musickey));
        QCOMPARE(m_db->getMusicDownloadedCount(), 0);
        QVERIFY(m_db->getMusicDownloadedList().isEmpty());
        QVERIFY(m_db->getMusicDownloadLogList().isEmpty());
    }

private:
    // Declared first and therefore destroyed last, after the manager that works below it.
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_db;
    // Renewed for each test row, but kept when a test replaces the manager to play a restart.
    QScopedPointer<QTemporaryDir> m_work;
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_Downloads)
#include "tst_downloads.moc"

// Start-up with every combination of database file and backup, damaged
// files among them: nothing the member stored is lost, a damaged file is
// kept aside, the reports tell what really happened, and the backup is
// always a whole, consistent copy.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../dbtestsupport.h"
#include "database/databasebackup.h"
#include "database/databasefile.h"
#include "database/databaseschema.h"
#include "database/databasemanager.h"
#include "database/entity_account.h"
#include "database/sqlitehandle.h"
#include "fakeservice.h"
#include "filesizelimit.h"
#include "utility/entity_server.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

using DbTest::Peek;

namespace {

const QString kRestored = QStringLiteral("ERROR: 1002 Database is gone. retrive backup database.");
const QString kRecreated = QStringLiteral("ERROR: 1004 Database is gone. recreate database.");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QStringList filesMatching(const QString &pattern)
{
    return QDir(DbTest::dataFolder()).entryList({pattern}, QDir::Files, QDir::Name);
}

// The file at path holds every table and column a new file has.
bool holdsWholeSchema(const QString &path)
{
    Peek peek(path);
    bool read = false;
    const QList<DatabaseSchema::Gap> gaps = DatabaseSchema::gapsIn(SqliteHandle::of(peek.db()), &read);
    for (const DatabaseSchema::Gap &gap : gaps)
        qWarning() << "lacks" << gap.table << gap.column;
    return read && gaps.isEmpty();
}

bool hasFolderNamed(const QString &path, const QString &name)
{
    return Peek(path).value(QStringLiteral("SELECT count(*) FROM folder WHERE folder_name = ?"), {name}).toInt() == 1;
}

// Marks a file or a folder unchangeable, even for root, while it lives: the
// way to have a store this process cannot write however it is run. Where the
// file system or the process's rights refuse the mark, isSet() is false.
class UnchangeableFile
{
public:
    explicit UnchangeableFile(const QString &path)
        : m_path(path)
    {
        m_set = setMark(true);
    }
    ~UnchangeableFile()
    {
        if (m_set)
            setMark(false);
    }
    bool isSet() const { return m_set; }

private:
    bool setMark(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString m_path;
    bool m_set = false;
};

} // namespace

class tst_Recovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_service.start());
        m_service.setRoute(QStringLiteral("/yiJian.asp"), QByteArrayLiteral("OK"));
        DbTest::useHome(m_home, m_service.baseUrl());
        GlobalVariables::systemSetting = new Entity_Setting;

        // A store holding something the member would miss, as its backup.
        DbTest::clearDataFolder();
        {
            DatabaseManager manager;
            QVERIFY(manager.start());
            Peek(DbTest::dbPath()).exec(QStringLiteral("INSERT INTO folder (folder_name, music_count, sortid) VALUES ('saved list', 3, 3)"));
            QVERIFY(manager.writeBackup());
        }
        m_goodBackup = readAll(DbTest::bkPath());
        QVERIFY(m_goodBackup.size() > 64 * 1024);
    }
    void init()
    {
        DbTest::clearDataFolder();
        m_service.clearRequests();
    }

    void startWithFiles_data();
    void startWithFiles();
    void failedRestoreLeavesBackupAlone();
    void fullDiskIsNotDamage_data();
    void fullDiskIsNotDamage();
    void storeThatCanOnlyBeReadIsNotUsed_data();
    void storeThatCanOnlyBeReadIsNotUsed();
    void backupIsAtomic();
    void backupHoldsWhatWasJustWritten();
    void backupIsSnapshotWhileOthersWrite();
    void tamperedStoreIsMendedOrReplaced_data();
    void tamperedStoreIsMendedOrReplaced();
    void backupLeavesOutStoreThatLostSchema_data();
    void backupLeavesOutStoreThatLostSchema();
    void closedStoreGivesEmptyResults();
    void deleteDBClosesTheStore();
    void cleanCloseSparesOnlyAnUntouchedFile_data();
    void cleanCloseSparesOnlyAnUntouchedFile();
    void runWithoutCleanCloseIsCheckedNextTime();

private:
    int reports(const QString &text) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_service.requestsFor(QStringLiteral("/yiJian.asp")))
            n += r.queryValue(QStringLiteral("YJcontent")) == text;
        return n;
    }

    QTemporaryDir m_home;
    FakeService m_service;
    QByteArray m_goodBackup;
};

void tst_Recovery::startWithFiles_data()
{
    QTest::addColumn<QString>("file");        // "", "good", "garbage", "empty", "damaged", "no schema"
    QTest::addColumn<QString>("backup");      // "", "good", "garbage"
    QTest::addColumn<int>("restoredReports");
    QTest::addColumn<int>("recreatedReports");
    QTest::addColumn<bool>("schemaWasThere");  // createSonviTables' answer
    QTest::addColumn<bool>("savedListBack");   // the backup's rows are in the store
    QTest::addColumn<bool>("fileKeptAside");
    QTest::addColumn<QString>("backupAfter");  // "unchanged", "refreshed", "new"
    QTest::addColumn<bool>("startedEmpty");    // the member is told the lists are gone

    QTest::newRow("first start") << "" << "" << 0 << 0 << false << false << false << "new" << false;
    QTest::newRow("only a backup") << "" << "good" << 1 << 0 << true << true << false << "unchanged" << false;
    QTest::newRow("both") << "good" << "good" << 0 << 0 << true << true << false << "refreshed" << false;
    QTest::newRow("garbage file, good backup") << "garbage" << "good" << 1 << 0 << true << true << true << "unchanged" << false;
    QTest::newRow("empty file, good backup") << "empty" << "good" << 1 << 0 << true << true << true << "unchanged" << false;
    QTest::newRow("damaged pages, good backup") << "damaged" << "good" << 1 << 0 << true << true << true << "unchanged" << false;
    QTest::newRow("garbage file, no backup") << "garbage" << "" << 0 << 0 << false << false << true << "new" << true;
    QTest::newRow("garbage file, garbage backup") << "garbage" << "garbage" << 0 << 1 << false << false << true << "new" << true;
    QTest::newRow("file without schema, good backup") << "no schema" << "good" << 0 << 1 << false << false << false << "unchanged" << false;
}

void tst_Recovery::startWithFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, backup);
    QFETCH(int, restoredReports);
    QFETCH(int, recreatedReports);
    QFETCH(bool, schemaWasThere);
    QFETCH(bool, savedListBack);
    QFETCH(bool, fileKeptAside);
    QFETCH(QString, backupAfter);
    QFETCH(bool, startedEmpty);

    QVERIFY(QDir().mkpath(DbTest::dataFolder()));
    QByteArray fileBytes;
    if (file == QLatin1String("good")) {
        fileBytes = m_goodBackup;
    } else if (file == QLatin1String("garbage")) {
        fileBytes = QByteArray("this was never a database\n").repeated(500);
    } else if (file == QLatin1String("damaged")) {
        // The right header, then pages overwritten by something else.
        fileBytes = m_goodBackup;
        for (int i = 4096; i < fileBytes.size(); ++i)
            fileBytes[i] = char(i * 7 + 13);
    } else if (file == QLatin1String("no schema")) {
        Peek(DbTest::dbPath()).exec(QStringLiteral("CREATE TABLE unrelated (x)"));
    }
    if (file != QLatin1String("") && file != QLatin1String("no schema"))
        writeAll(DbTest::dbPath(), fileBytes);
    QByteArray backupBytes;
    if (backup == QLatin1String("good"))
        backupBytes = m_goodBackup;
    else if (backup == QLatin1String("garbage"))
        backupBytes = QByteArray("not a backup either\n").repeated(300);
    if (!backupBytes.isEmpty())
        writeAll(DbTest::bkPath(), backupBytes);
    // What a backup cut short by a crash leaves behind.
    writeAll(DbTest::bkPath() + QStringLiteral(".tmp-0badf00d"), "half a copy");
    if (file == QLatin1String("good"))   // something only the live file holds
        Peek(DbTest::dbPath()).exec(QStringLiteral("INSERT INTO users (user_name, password) VALUES ('live only', '')"));

    {
        DatabaseManager manager;
        QVERIFY(manager.openDB());
        QCOMPARE(manager.storeProblem(), startedEmpty ? DatabaseManager::StoreProblem::StartedEmpty
                                                      : DatabaseManager::StoreProblem::None);
        QCOMPARE(manager.storeProblemText().contains(QDir::toNativeSeparators(DbTest::dataFolder())), startedEmpty);
        QCOMPARE(manager.createSonviTables(), schemaWasThere);
        manager.updateDatabase();
        // The backup the start owes, as the program writes it once its
        // window is up; none is owed where the old one must stay.
        QCOMPARE(manager.writeStartBackup(), backupAfter != QLatin1String("unchanged"));
        QVERIFY(!manager.writeStartBackup());
        // Whatever happened, the store works now.
        QVERIFY(manager.insertAccount(QStringLiteral("after start"), QStringLiteral("pw")));
    }

    QCOMPARE(reports(kRestored), restoredReports);
    QCOMPARE(reports(kRecreated), recreatedReports);

    Peek store(DbTest::dbPath());
    QCOMPARE(store.count(QStringLiteral("eq_info")), 17);   // a full schema in any case
    QCOMPARE(hasFolderNamed(DbTest::dbPath(), QStringLiteral("saved list")), savedListBack);
    if (file == QLatin1String("no schema"))   // created in the existing file
        QVERIFY(store.value(QStringLiteral("SELECT count(*) FROM unrelated")).isValid());

    const QStringList aside = filesMatching(QStringLiteral("my.db.sqlite.corrupt-*"));
    if (fileKeptAside) {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(DbTest::dataFolder() + QLatin1Char('/') + aside.first()), fileBytes);
    } else {
        QVERIFY2(aside.isEmpty(), qPrintable(aside.join(QLatin1Char(' '))));
    }
    QVERIFY(filesMatching(QStringLiteral("*.tmp-*")).isEmpty());

    const QByteArray backupNow = readAll(DbTest::bkPath());
    if (backupAfter == QLatin1String("unchanged")) {
        QVERIFY(backupNow == m_goodBackup);
    } else {
        QVERIFY(DatabaseFile::isReadableDatabase(DbTest::bkPath()));
        Peek bk(DbTest::bkPath());
        QCOMPARE(bk.count(QStringLiteral("eq_info")), 17);
        if (backupAfter == QLatin1String("refreshed"))
            QCOMPARE(bk.value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'live only'")), QVariant(1));
        else
            QCOMPARE(bk.count(QStringLiteral("folder")), 2);   // the seed rows only
    }
    // A schema made anew over a good backup leaves that backup's data in a
    // copy no later backup replaces.
    const QStringList kept = filesMatching(QStringLiteral("my.db.bk.kept-*"));
    if (!schemaWasThere && backup == QLatin1String("good")) {
        QCOMPARE(kept.size(), 1);
        QVERIFY(readAll(DbTest::dataFolder() + QLatin1Char('/') + kept.first()) == m_goodBackup);
    } else {
        QVERIFY(kept.isEmpty());
    }
}

void tst_Recovery::failedRestoreLeavesBackupAlone()
{
    QVERIFY(QDir().mkpath(DbTest::dataFolder()));
    writeAll(DbTest::bkPath(), m_goodBackup);

    {
        // The copy of the backup runs out of room half-way. A new store made
        // now would stand before the backup at every later start, so the run
        // goes on without one and says where the backup waits.
        DatabaseManager manager;
        FileSizeLimit cap(32 * 1024);
        QVERIFY(!manager.start());
        QCOMPARE(manager.storeProblem(), DatabaseManager::StoreProblem::CannotRestore);
        QVERIFY(manager.storeProblemText().contains(QDir::toNativeSeparators(DbTest::dataFolder())));
        QVERIFY(!manager.writeBackup());
    }
    QCOMPARE(reports(kRestored), 0);
    QCOMPARE(reports(kRecreated), 0);
    QVERIFY(readAll(DbTest::bkPath()) == m_goodBackup);
    QVERIFY(!QFileInfo::exists(DbTest::dbPath()));
    QVERIFY(filesMatching(QStringLiteral("*.tmp-*")).isEmpty());

    // With room again, the next start brings the lists back.
    DatabaseManager manager;
    QVERIFY(manager.start());
    QCOMPARE(manager.storeProblem(), DatabaseManager::StoreProblem::None);
    QCOMPARE(reports(kRestored), 1);
    QVERIFY(hasFolderNamed(DbTest::dbPath(), QStringLiteral("saved list")));
}

// A disk too full for the shared memory SQLite makes beside the store: the
// store is not damaged, so it stays where it is and the run goes on without
// it, telling the member which folder to look at.
void tst_Recovery::fullDiskIsNotDamage_data()
{
    QTest::addColumn<QString>("lastRun");

    QTest::newRow("closed cleanly") << "clean";
    QTest::newRow("ended without a clean close") << "crash";
    QTest::newRow("writes left in the log") << "log";
}

void tst_Recovery::fullDiskIsNotDamage()
{
    QFETCH(QString, lastRun);

    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QVERIFY(manager.insertAccount(QStringLiteral("kept"), QStringLiteral("pw")));
        if (lastRun == QLatin1String("clean"))
            QVERIFY(manager.closeCleanly());
    }
    if (lastRun == QLatin1String("log")) {
        // A process killed with its writes still in the log: the log is
        // copied beside a copy of the file while the writer holds both.
        const QString copy = DbTest::dataFolder() + QStringLiteral("/crashed.db");
        {
            Peek writer(DbTest::dbPath());
            QVERIFY(writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            QVERIFY(writer.exec(QStringLiteral("INSERT INTO users (user_name, password) VALUES ('in the log', '')")));
            QVERIFY(QFile::copy(DbTest::dbPath(), copy));
            QVERIFY(QFile::copy(DbTest::dbPath() + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
        }
        QVERIFY(QFile::remove(DbTest::dbPath()));
        QVERIFY(QFile::rename(copy, DbTest::dbPath()));
        QVERIFY(QFile::rename(copy + QStringLiteral("-wal"), DbTest::dbPath() + QStringLiteral("-wal")));
        QVERIFY(QFileInfo(DbTest::dbPath() + QStringLiteral("-wal")).size() > 0);
    }
    const QByteArray before = readAll(DbTest::dbPath());

    {
        DatabaseManager manager;
        FileSizeLimit cap(16 * 1024);
        QVERIFY(!manager.start());
        QVERIFY(!manager.isOpen());
        QCOMPARE(manager.storeProblem(), DatabaseManager::StoreProblem::CannotOpen);
        QVERIFY(manager.storeProblemText().contains(QDir::toNativeSeparators(DbTest::dataFolder())));
    }
    QVERIFY2(filesMatching(QStringLiteral("*.corrupt-*")).isEmpty(),
             qPrintable(filesMatching(QStringLiteral("*.corrupt-*")).join(QLatin1Char(' '))));
    QVERIFY(readAll(DbTest::dbPath()) == before);

    DatabaseManager manager;
    QVERIFY(manager.start());
    QCOMPARE(manager.storeProblem(), DatabaseManager::StoreProblem::None);
    QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'kept'")),
             QVariant(1));
    if (lastRun == QLatin1String("log"))
        QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'in the log'")),
                 QVariant(1));
}

// A store SQLite can only read, or one in a folder that takes no new file
// (so no journal can be made beside it): every change of the run would fail
// unseen and be gone at the next start. The run goes on without the store
// and says so; the file is not taken for damage, and nothing is written over
// it.
void tst_Recovery::storeThatCanOnlyBeReadIsNotUsed_data()
{
    QTest::addColumn<bool>("closedCleanly");
    QTest::addColumn<bool>("wholeFolder");
    QTest::addColumn<QString>("journal");

    QTest::newRow("file, closed cleanly") << true << false << "wal";
    QTest::newRow("file, ended without a clean close") << false << false << "wal";
    QTest::newRow("folder, log") << true << true << "wal";
    // A backup put back by hand, or a file an older copy made, keeps its
    // journal beside it: the file itself can be written, the folder not.
    QTest::newRow("folder, journal, closed cleanly") << true << true << "delete";
    QTest::newRow("folder, journal, ended without a clean close") << false << true << "delete";
}

void tst_Recovery::storeThatCanOnlyBeReadIsNotUsed()
{
    QFETCH(bool, closedCleanly);
    QFETCH(bool, wholeFolder);
    QFETCH(QString, journal);

    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QVERIFY(manager.insertAccount(QStringLiteral("kept"), QStringLiteral("pw")));
        QVERIFY(manager.writeBackup());
        if (closedCleanly)
            QVERIFY(manager.closeCleanly());
    }
    if (journal != QLatin1String("wal")) {
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("PRAGMA journal_mode=") + journal));
        QVERIFY(!QFileInfo::exists(DbTest::dbPath() + QStringLiteral("-wal")));
    }
    const QByteArray before = readAll(DbTest::dbPath());
    const QByteArray backupBefore = readAll(DbTest::bkPath());

    {
        UnchangeableFile unchangeable(wholeFolder ? DbTest::dataFolder() : DbTest::dbPath());
        if (!unchangeable.isSet())
            QSKIP("this file system or process cannot mark a file unchangeable");
        DatabaseManager manager;
        QVERIFY(!manager.start());
        QVERIFY(!manager.isOpen());
        QCOMPARE(manager.storeProblem(), DatabaseManager::StoreProblem::CannotOpen);
        QVERIFY(manager.storeProblemText().contains(QDir::toNativeSeparators(DbTest::dataFolder())));
        QVERIFY(!manager.insertAccount(QStringLiteral("lost"), QStringLiteral("pw")));
        QVERIFY(!manager.writeBackup());
        QVERIFY(!manager.closeCleanly());
    }
    QVERIFY(readAll(DbTest::dbPath()) == before);
    QVERIFY(readAll(DbTest::bkPath()) == backupBefore);
    QVERIFY(filesMatching(QStringLiteral("*.corrupt-*")).isEmpty());

    // Writable again, the store opens with what it held.
    DatabaseManager manager;
    QVERIFY(manager.start());
    QCOMPARE(manager.storeProblem(), DatabaseManager::StoreProblem::None);
    QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'kept'")),
             QVariant(1));
}

void tst_Recovery::backupIsAtomic()
{
    DatabaseManager manager;
    QVERIFY(manager.start());
    QVERIFY(manager.writeBackup());
    const QByteArray before = readAll(DbTest::bkPath());
    QVERIFY(manager.insertAccount(QStringLiteral("new"), QStringLiteral("pw")));

    {
        // The disk fills up while the copy is written.
        FileSizeLimit cap(32 * 1024);
        QVERIFY(!manager.writeBackup());
    }
    QVERIFY(readAll(DbTest::bkPath()) == before);
    QVERIFY(filesMatching(QStringLiteral("*.tmp-*")).isEmpty());

    QVERIFY(manager.writeBackup());
    QCOMPARE(Peek(DbTest::bkPath()).value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'new'")), QVariant(1));
}

void tst_Recovery::backupHoldsWhatWasJustWritten()
{
    DatabaseManager manager;
    QVERIFY(manager.start());
    QVERIFY(manager.updateSetting_Field(QStringLiteral("skin_name"), QStringLiteral(":/skin/skin_7")));
    QVERIFY(manager.insertAccount(QStringLiteral("fresh"), QStringLiteral("pw")));

    // Through the program's entry point, with the store still open.
    GlobalVariables::g_databaseManager = &manager;
    GlobalVariables::backupDatabase();
    GlobalVariables::g_databaseManager = nullptr;

    Peek bk(DbTest::bkPath());
    QCOMPARE(bk.value(QStringLiteral("SELECT skin_name FROM setting")), QVariant(QStringLiteral(":/skin/skin_7")));
    QCOMPARE(bk.value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'fresh'")), QVariant(1));
}

void tst_Recovery::backupIsSnapshotWhileOthersWrite()
{
    DatabaseManager manager;
    QVERIFY(manager.start());

    QAtomicInt stop(0);
    QFuture<int> writer = QtConcurrent::run([&manager, &stop] {
        int n = 0;
        while (!stop.loadAcquire())
            n += manager.insertAccount(QStringLiteral("user%1").arg(n), QStringLiteral("pw")) ? 1 : 0;
        return n;
    });
    int lastCount = 0;
    for (int i = 0; i < 8; ++i) {
        QVERIFY(manager.writeBackup());
        QVERIFY(DatabaseFile::isReadableDatabase(DbTest::bkPath()));
        // Every insert is either wholly in the copy or not at all, in order.
        Peek bk(DbTest::bkPath());
        const int count = bk.count(QStringLiteral("users"));
        QCOMPARE(bk.value(QStringLiteral("SELECT count(*) FROM users WHERE id > ?"), {count}), QVariant(0));
        QVERIFY(count >= lastCount);
        lastCount = count;
        QThread::msleep(20);
    }
    stop.storeRelease(1);
    const int written = writer.result();
    QVERIFY(written > 0);
    QVERIFY(lastCount <= written);
}

// Another program (or the member, by hand) took a table or a column out of
// a store whose version still reads current.
void tst_Recovery::tamperedStoreIsMendedOrReplaced_data()
{
    QTest::addColumn<QStringList>("tampering");
    QTest::addColumn<QString>("check");      // a statement that must run on the store afterwards
    QTest::addColumn<QVariant>("expected");  // its answer
    QTest::addColumn<bool>("replaced");      // set aside and restored from the backup

    QTest::newRow("song table dropped")
        << QStringList{QStringLiteral("DROP TABLE local_music_list")}
        << "SELECT count(*) FROM local_music_list" << QVariant(0) << false;
    QTest::newRow("seeded table dropped")
        << QStringList{QStringLiteral("DROP TABLE eq_info")}
        << "SELECT count(*) FROM eq_info WHERE is_system_eq = 1" << QVariant(17) << false;
    QTest::newRow("column dropped")
        << QStringList{QStringLiteral("ALTER TABLE folder DROP COLUMN sortid")}
        << "SELECT count(*) FROM folder WHERE sortid IS NULL" << QVariant(3) << false;
    QTest::newRow("key column missing")
        << QStringList{QStringLiteral("CREATE TABLE users_new (user_name varchar(200), password varchar(200))"),
                       QStringLiteral("INSERT INTO users_new SELECT user_name, password FROM users"),
                       QStringLiteral("DROP TABLE users"), QStringLiteral("ALTER TABLE users_new RENAME TO users")}
        << "SELECT count(*) FROM users WHERE user_name = 'live only'" << QVariant(0) << true;
}

void tst_Recovery::tamperedStoreIsMendedOrReplaced()
{
    QFETCH(QStringList, tampering);
    QFETCH(QString, check);
    QFETCH(QVariant, expected);
    QFETCH(bool, replaced);

    QVERIFY(QDir().mkpath(DbTest::dataFolder()));
    writeAll(DbTest::dbPath(), m_goodBackup);
    writeAll(DbTest::bkPath(), m_goodBackup);
    {
        Peek file(DbTest::dbPath());
        QVERIFY(file.exec(QStringLiteral("INSERT INTO users (user_name, password) VALUES ('live only', '')")));
        QVERIFY(file.execAll(tampering));
        QCOMPARE(file.value(QStringLiteral("SELECT version FROM setting")), QVariant(17));
    }

    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QCOMPARE(manager.storeProblem(), DatabaseManager::StoreProblem::None);
        // The backups of the run: the one the start owes and the exit's.
        manager.writeStartBackup();
        manager.writeBackup();
        QVERIFY(manager.insertAccount(QStringLiteral("after start"), QStringLiteral("pw")));
        QCOMPARE(manager.getAccountPassword(QStringLiteral("after start")), QStringLiteral("pw"));
    }

    QVERIFY(holdsWholeSchema(DbTest::dbPath()));
    Peek store(DbTest::dbPath());
    QCOMPARE(store.value(check), expected);
    // Whatever the file held stays, in the store or in the file kept aside.
    QVERIFY(hasFolderNamed(DbTest::dbPath(), QStringLiteral("saved list")));
    const QStringList aside = filesMatching(QStringLiteral("my.db.sqlite.corrupt-*"));
    if (replaced) {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(Peek(DbTest::dataFolder() + QLatin1Char('/') + aside.first())
                     .value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'live only'")),
                 QVariant(1));
    } else {
        QVERIFY2(aside.isEmpty(), qPrintable(aside.join(QLatin1Char(' '))));
        QCOMPARE(store.value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'live only'")), QVariant(1));
    }
    QCOMPARE(reports(kRestored), replaced ? 1 : 0);
    QCOMPARE(reports(kRecreated), 0);

    // The good backup is never lost: it was restored, it is still the
    // backup, or a copy of it is kept where no backup replaces it.
    QVERIFY(holdsWholeSchema(DbTest::bkPath()));
    bool goodBackupKept = replaced;
    goodBackupKept = goodBackupKept || readAll(DbTest::bkPath()) == m_goodBackup;
    for (const QString &kept : filesMatching(QStringLiteral("my.db.bk.kept-*")))
        goodBackupKept = goodBackupKept || readAll(DbTest::dataFolder() + QLatin1Char('/') + kept) == m_goodBackup;
    QVERIFY(goodBackupKept);
}

// A table or a column lost while the program runs: no backup of the run
// replaces the last good copy.
void tst_Recovery::backupLeavesOutStoreThatLostSchema_data()
{
    QTest::addColumn<QString>("tampering");
    QTest::newRow("table dropped") << "DROP TABLE radio";
    QTest::newRow("column dropped") << "ALTER TABLE users DROP COLUMN password";
}

void tst_Recovery::backupLeavesOutStoreThatLostSchema()
{
    QFETCH(QString, tampering);
    DatabaseManager manager;
    QVERIFY(manager.start());
    QVERIFY(manager.writeBackup());
    const QByteArray good = readAll(DbTest::bkPath());

    QVERIFY(Peek(DbTest::dbPath()).exec(tampering));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the backup is left as it is")));
    QVERIFY(!manager.writeBackup());
    QVERIFY(readAll(DbTest::bkPath()) == good);
    QVERIFY(filesMatching(QStringLiteral("*.tmp-*")).isEmpty());
}

void tst_Recovery::closedStoreGivesEmptyResults()
{
    // The data folder cannot be made: a file stands where it should be.
    const QString folder = DbTest::dataFolder();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    writeAll(folder, "in the way");

    DatabaseManager manager;
    QVERIFY(!manager.openDB());
    QVERIFY(!manager.isOpen());
    QCOMPARE(manager.createSonviTables(), false);
    manager.updateDatabase();
    QVERIFY(!manager.writeBackup());

    GlobalVariables::g_CurrentPage = 3;
    GlobalVariables::g_CurrentFolderID = 9;
    QVERIFY(!manager.getSystemSetting().known);
    QCOMPARE(GlobalVariables::systemSetting->skin_name, QStringLiteral("-2"));
    QCOMPARE(GlobalVariables::g_CurrentPage, 3);
    QCOMPARE(GlobalVariables::g_CurrentFolderID, 9);

    auto check = [&manager] {
        QList<Entity_Account *> *accounts = manager.getAccountList();
        const bool noAccounts = accounts && accounts->isEmpty();
        delete accounts;
        Entity_Server server;
        server.key_name = QStringLiteral("http://127.0.0.1:9/");
        return noAccounts
            && manager.getSystemSettingField(QStringLiteral("opacity_mini")).isEmpty()
            && !manager.updateSetting(GlobalVariables::systemSetting)
            && !manager.updateSetting_Field(QStringLiteral("pid"), QStringLiteral("x"))
            && !manager.updateSetting_Field(QStringLiteral("mute"), false)
            && !manager.updateScript({{QStringLiteral("close_exit"), true}})
            && !manager.insertAccount(QStringLiteral("a"), QStringLiteral("b"))
            && !manager.updateAccount(QStringLiteral("a"), QStringLiteral("b"))
            && !manager.deleteAccount(QStringLiteral("a"))
            && !manager.checkServerExist()
            && !manager.insertServer(&server, 0)
            && !manager.deleteServer(QString())
            && !manager.connection().isValid();
    };
    QVERIFY(check());
    QVERIFY(QtConcurrent::run(check).result());   // the same from a worker thread

    manager.getServerList();
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 0);
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighDownload), 0);
    QVERIFY(GlobalVariables::g_HighServerList_NoLink && GlobalVariables::g_HighServerList_NoLink->isEmpty());

    QFile::remove(folder);
}

void tst_Recovery::deleteDBClosesTheStore()
{
    DatabaseManager manager;
    QVERIFY(manager.start());
    QVERIFY(manager.insertAccount(QStringLiteral("a"), QStringLiteral("pw")));
    QVERIFY(QtConcurrent::run([&manager] { return manager.insertAccount(QStringLiteral("b"), QStringLiteral("pw")); }).result());

    QVERIFY(manager.deleteDB());
    QVERIFY(!QFileInfo::exists(DbTest::dbPath()));
    QVERIFY(!manager.isOpen());
    QVERIFY(!manager.insertAccount(QStringLiteral("c"), QStringLiteral("pw")));
    QVERIFY(!QtConcurrent::run([&manager] { return manager.insertAccount(QStringLiteral("d"), QStringLiteral("pw")); }).result());
    // Nothing brought the file back.
    QVERIFY(!QFileInfo::exists(DbTest::dbPath()));
}

// What may happen to the file between a run that closed it cleanly and the
// next start, and whether that start reads the whole file to check it.
void tst_Recovery::cleanCloseSparesOnlyAnUntouchedFile_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("fullCheck");
    QTest::addColumn<bool>("keptAside");

    QTest::newRow("nothing") << "" << true << false << false;
    QTest::newRow("a row written by another program") << "row" << true << true << false;
    QTest::newRow("pages damaged in place") << "damage" << true << true << true;
    QTest::newRow("pages damaged, times put back") << "damage, times back" << true << true << true;
    QTest::newRow("replaced by a copy of itself") << "replaced" << true << true << false;
    QTest::newRow("record overwritten") << "bad record" << true << true << false;
    QTest::newRow("closed while another connection read") << "reader" << false << true << false;
}

void tst_Recovery::cleanCloseSparesOnlyAnUntouchedFile()
{
    QFETCH(QString, between);
    QFETCH(bool, recorded);
    QFETCH(bool, fullCheck);
    QFETCH(bool, keptAside);

    const QString record = DbTest::dbPath() + QStringLiteral(".clean");
    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QVERIFY(manager.insertAccount(QStringLiteral("kept"), QStringLiteral("pw")));
        // A reader in the middle of a read holds the log's last writes back.
        Peek reader(DbTest::dbPath());
        if (between == QLatin1String("reader")) {
            QVERIFY(reader.db().transaction());
            QVERIFY(reader.value(QStringLiteral("SELECT count(*) FROM users")).isValid());
            QVERIFY(manager.insertAccount(QStringLiteral("later"), QStringLiteral("pw")));
        }
        QCOMPARE(manager.closeCleanly(), recorded);
        QVERIFY(!manager.isOpen());
        QVERIFY(!manager.insertAccount(QStringLiteral("after close"), QStringLiteral("pw")));
        if (between == QLatin1String("reader"))
            reader.db().rollback();
    }
    QCOMPARE(QFileInfo::exists(record), recorded);

    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(DbTest::dbPath()).constData(), &before), 0);
    if (between == QLatin1String("row")) {
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("INSERT INTO users (user_name, password) VALUES ('other', '')")));
    } else if (between.startsWith(QLatin1String("damage"))) {
        QFile file(DbTest::dbPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4096));
        QByteArray noise(int(file.size()) - 4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char(i * 7 + 13);
        QCOMPARE(file.write(noise), qint64(noise.size()));
        file.close();
        if (between.endsWith(QLatin1String("times back"))) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(DbTest::dbPath()).constData(), times, 0), 0);
        }
    } else if (between == QLatin1String("replaced")) {
        const QString copy = DbTest::dbPath() + QStringLiteral(".copy");
        QVERIFY(QFile::copy(DbTest::dbPath(), copy));
        QVERIFY(QFile::remove(DbTest::dbPath()));
        QVERIFY(QFile::rename(copy, DbTest::dbPath()));
    } else if (between == QLatin1String("bad record")) {
        writeAll(record, "sonvi clean close 1\n1 2 3 4.5 6.7\n");
    }

    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QCOMPARE(manager.fullCheckAtOpen(), fullCheck);
        // Taken back at the open: a crash in this run finds no record.
        QVERIFY(!QFileInfo::exists(record));
    }
    QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'kept'")),
             QVariant(keptAside ? 0 : 1));
    QCOMPARE(filesMatching(QStringLiteral("my.db.sqlite.corrupt-*")).size(), keptAside ? 1 : 0);
}

void tst_Recovery::runWithoutCleanCloseIsCheckedNextTime()
{
    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QVERIFY(manager.closeCleanly());
    }
    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QVERIFY(!manager.fullCheckAtOpen());
        QVERIFY(manager.insertAccount(QStringLiteral("a"), QStringLiteral("pw")));
        // Gone without closeCleanly(), as a crash leaves it.
    }
    DatabaseManager manager;
    QVERIFY(manager.start());
    QVERIFY(manager.fullCheckAtOpen());
    QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("users")), 1);
}

QTEST_GUILESS_MAIN(tst_Recovery)
#include "tst_recovery.moc"

#include "database/databasemanager.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QThreadStorage>

#include <sqlite3.h>

#include <chrono>

#include "database/databasefile.h"
#include "database/databaseschema.h"
#include "database/sqlitehandle.h"
#include "database/storefull.h"
#include "database/storetransaction.h"
#include "playback/trackkey.h"
#include "utility/globalvariables.h"
#include "utility/privatefiles.h"
#include "utility/simplecrypt.h"

namespace {

const char kDriver[] = "QSQLITE";
// Writers on other threads' connections wait this long for the file lock
// instead of failing at once.
const char kConnectOptions[] = "QSQLITE_BUSY_TIMEOUT=10000";
constexpr qint64 kBusyWaitMs = 10000;
// The owning thread's wait once another program has been seen holding the
// file: long enough for a write of this program's own workers to land.
constexpr qint64 kLockedOutWaitMs = 300;
// Pages a connection may keep (16 MiB, taken only as used). With SQLite's
// default of 2 MiB a batch of a few hundred songs and their index entries
// no longer fits once a library holds some thousands: the transaction then
// writes pages out and reads them back while it runs.
const char kCacheSize[] = "PRAGMA cache_size=-16384";
const char kTempStore[] = "PRAGMA temp_store=MEMORY";

QAtomicInteger<quint64> s_managerSerial;
QAtomicInteger<quint64> s_workerSerial;

// Managers still alive, so that a thread can drop connections whose manager
// is gone the next time it touches the store.
std::mutex &liveLock()
{
    static std::mutex lock;
    return lock;
}
QSet<quint64> &liveManagers()
{
    static QSet<quint64> set;
    return set;
}
bool isLive(quint64 serial)
{
    std::lock_guard<std::mutex> locker(liveLock());
    return liveManagers().contains(serial);
}

// Kept statements per connection: past this many texts the oldest are not
// worth finding; the cache starts again.
constexpr int kMostStatements = 64;

struct WorkerConnection
{
    QString name;
    quint64 generation = 0;
    QSqlDatabase db;
    QHash<QString, QSqlQuery> statements;
};

void dropConnection(WorkerConnection &c)
{
    c.statements.clear();
    c.db.close();
    c.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(c.name);
}

// The connections one thread holds, by manager. Deleted in that thread when
// it ends, which removes its connections there.
class ThreadConnections
{
public:
    ~ThreadConnections()
    {
        for (auto it = byManager.begin(); it != byManager.end(); ++it)
            dropConnection(it.value());
    }
    void dropDeadManagers()
    {
        for (auto it = byManager.begin(); it != byManager.end();) {
            if (isLive(it.key())) {
                ++it;
            } else {
                dropConnection(it.value());
                it = byManager.erase(it);
            }
        }
    }
    void drop(quint64 serial)
    {
        auto it = byManager.find(serial);
        if (it != byManager.end()) {
            dropConnection(it.value());
            byManager.erase(it);
        }
    }
    QHash<quint64, WorkerConnection> byManager;
};

QThreadStorage<ThreadConnections *> &threadConnections()
{
    static QThreadStorage<ThreadConnections *> storage;
    return storage;
}

ThreadConnections *thisThreadConnections()
{
    QThreadStorage<ThreadConnections *> &storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    return storage.localData();
}

// The store, its journals, its backup and the copies kept beside them, which
// an earlier version left readable by everyone.
void narrowStoreFiles(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("my.db.*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        PrivateFiles::narrowFile(dir.filePath(name));
}

// Whether a change reaches the file. SQLite opens a file it may write for
// writing, but a change also needs a journal beside the file: in a folder
// that cannot be written (another user's, or marked unchangeable) every
// write of the run would fail unseen. Writing back the header's own user
// version changes nothing and tells. Only a refusal to write, or a journal
// that cannot be made (what root is told where the folder is marked
// unchangeable), counts; a lock or a failed read is left to the statements
// that follow.
bool takesWrites(sqlite3 *handle)
{
    sqlite3_stmt *statement = nullptr;
    bool read = false;
    int version = 0;
    if (sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int(statement, 0);
        read = true;
    }
    sqlite3_finalize(statement);
    if (!read)
        return true;
    const QByteArray sql = QByteArrayLiteral("PRAGMA user_version = ") + QByteArray::number(version);
    const int written = sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    return (written & 0xff) != SQLITE_READONLY && (written & 0xff) != SQLITE_CANTOPEN;
}

using Health = DatabaseFile::Health;

} // namespace

// A store that lost a table or a column while it ran is not copied over the
// backup, which may be the last copy of what was lost.
bool DatabaseManager::snapshotHoldsSchema(const QString &path)
{
    sqlite3 *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    bool holds = false;
    if (sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        holds = !lacksSchema(handle);
    sqlite3_close(handle);
    if (!holds)
        qWarning() << "DatabaseManager: the store lacks tables or columns; the backup is left as it is";
    return holds;
}

DatabaseManager::DatabaseManager()
    : m_serial(++s_managerSerial)
    , m_connectionName(QStringLiteral("sonvi_db_%1").arg(m_serial))
{
    std::lock_guard<std::mutex> locker(liveLock());
    liveManagers().insert(m_serial);
}

DatabaseManager::~DatabaseManager()
{
    {
        std::lock_guard<std::mutex> locker(liveLock());
        liveManagers().remove(m_serial);
    }
    waitForKeyReservation();
    if (threadConnections().hasLocalData())
        threadConnections().localData()->drop(m_serial);
    closeOwnConnection();
}

// --- file and folder ----------------------------------------------------------

QString DatabaseManager::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DatabaseManager::databaseFilePath()
{
    return dataFolder() + QStringLiteral("/my.db.sqlite");
}

QString DatabaseManager::backupFilePath()
{
    return dataFolder() + QStringLiteral("/my.db.bk");
}

// --- connection -----------------------------------------------------------------

DatabaseManager::OpenState DatabaseManager::openState() const
{
    std::lock_guard<std::mutex> locker(m_stateLock);
    return m_state;
}

bool DatabaseManager::isOpen() const
{
    return openState().open;
}

void DatabaseManager::closeOwnConnection()
{
    m_ownStatements.clear();
    if (!database.isValid() && !QSqlDatabase::contains(m_connectionName))
        return;
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString DatabaseManager::closeStore()
{
    QString path;
    {
        std::lock_guard<std::mutex> locker(m_stateLock);
        path = m_state.filePath;
        m_state.open = false;
        ++m_state.generation;
    }
    closeOwnConnection();
    return path;
}

QSqlDatabase DatabaseManager::connection() const
{
    const OpenState state = openState();
    if (QThread::currentThread() == m_ownerThread.loadAcquire())
        return state.open ? database : QSqlDatabase();

    ThreadConnections *mine = thisThreadConnections();
    mine->dropDeadManagers();
    auto it = mine->byManager.find(m_serial);
    if (it != mine->byManager.end() && (it->generation != state.generation || !it->db.isOpen())) {
        dropConnection(it.value());
        mine->byManager.erase(it);
        it = mine->byManager.end();
    }
    if (!state.open)
        return QSqlDatabase();
    if (it == mine->byManager.end()) {
        WorkerConnection c;
        c.name = QStringLiteral("%1_w%2").arg(m_connectionName).arg(++s_workerSerial);
        c.generation = state.generation;
        c.db = QSqlDatabase::addDatabase(QLatin1String(kDriver), c.name);
        c.db.setDatabaseName(state.filePath);
        c.db.setConnectOptions(QLatin1String(kConnectOptions));
        if (!c.db.open()) {
            dropConnection(c);
            return QSqlDatabase();
        }
        QSqlQuery(c.db).exec(QLatin1String(kCacheSize));
        QSqlQuery(c.db).exec(QLatin1String(kTempStore));
        it = mine->byManager.insert(m_serial, c);
    }
    return it->db;
}

bool DatabaseManager::start(bool *tablesExisted)
{
    if (!openDB())
        return false;
    bool existed = createSonviTables();
    updateDatabase();
    if (m_schemaUnusable) {
        if (!replaceUnusableFile())
            return false;
        existed = createSonviTables();
        updateDatabase();
        if (m_schemaUnusable) {
            // The backup is no better; it stays where it is for the member.
            refuseOpen(StoreProblem::CannotRestore, QStringLiteral("the backup lacks what cannot be added to it"));
            closeStore();
            return false;
        }
    }
    if (!holdsSchema()) {
        // A store without its tables (a disk that filled up as they were
        // made) would show the member empty lists and keep nothing.
        refuseOpen(StoreProblem::CannotOpen, QStringLiteral("its tables cannot be made"));
        closeStore();
        return false;
    }
    if (tablesExisted)
        *tablesExisted = existed;
    return true;
}

bool DatabaseManager::replaceUnusableFile()
{
    waitForKeyReservation();
    const QString path = closeStore();
    const QString kept = DatabaseFile::setAside(path, QStringLiteral("corrupt"));
    if (kept.isEmpty())
        return refuseOpen(StoreProblem::CannotOpen, QStringLiteral("the unusable file cannot be moved aside"));
    qWarning() << "DatabaseManager: the file it cannot use is kept as" << kept;
    if (!openDB())
        return false;
    // The file held the member's data, and no backup brought it back.
    if (!m_restored && m_storeProblem == StoreProblem::None)
        m_storeProblem = StoreProblem::StartedEmpty;
    return true;
}

QString DatabaseManager::storeProblemText() const
{
    const QString folder = QDir::toNativeSeparators(dataFolder());
    switch (m_storeProblem) {
    case StoreProblem::None:
        break;
    case StoreProblem::CannotOpen:
        return QStringLiteral("无法打开音乐库数据，本次运行不会保存列表和设置。请检查文件夹“%1”是否可写、磁盘是否已满，然后重新启动。")
            .arg(folder);
    case StoreProblem::CannotRestore:
        return QStringLiteral("音乐库数据需要从备份恢复，但没有恢复成功，本次运行不会保存列表和设置。备份仍在文件夹“%1”中，"
                              "请检查该文件夹是否可写、磁盘是否已满，然后重新启动。")
            .arg(folder);
    case StoreProblem::StartedEmpty:
        return QStringLiteral("音乐库数据已损坏，也没有可用的备份，已新建空的音乐库。损坏的文件保存在文件夹“%1”中。").arg(folder);
    }
    return QString();
}

bool DatabaseManager::refuseOpen(StoreProblem problem, const QString &why)
{
    qWarning() << "DatabaseManager: the store in" << dataFolder() << "is not opened:" << why;
    m_storeProblem = problem;
    database.close();
    return false;
}

bool DatabaseManager::openDB()
{
    closeOwnConnection();
    {
        std::lock_guard<std::mutex> locker(m_stateLock);
        m_state.open = false;
        m_state.filePath.clear();
        ++m_state.generation;
    }
    m_ownerThread.storeRelease(QThread::currentThread());
    m_restored = false;
    m_keepBackup = false;
    m_startBackupDue = false;
    m_schemaUnusable = false;
    m_storeProblem = StoreProblem::None;
    database = QSqlDatabase::addDatabase(QLatin1String(kDriver), m_connectionName);

    const QString folder = dataFolder();
    if (folder.isEmpty() || !PrivateFiles::makeFolder(folder))
        return refuseOpen(StoreProblem::CannotOpen, QStringLiteral("the folder cannot be made"));
    narrowStoreFiles(folder);
    const QString dbPath = databaseFilePath();
    const QString bkPath = backupFilePath();
    DatabaseFile::removeTemporariesOf(dbPath);
    DatabaseFile::removeTemporariesOf(bkPath);

    // A file SQLite finds damaged would only fail every statement, and the
    // schema step would then take it for a missing schema. Keep it for
    // inspection and go on as if it were gone. A file that could not be
    // checked (a full disk, a missing right, a hot journal) is never moved
    // on that guess: the open decides. Reading the whole file to check it
    // takes a tenth of a second per 60 MB of library; a file this program
    // closed cleanly and nothing has touched since is not read again.
    const bool closedCleanly = DatabaseFile::takeCleanClose(dbPath);
    const bool exists = QFileInfo::exists(dbPath);
    m_fullCheckAtOpen = exists && !closedCleanly;
    Health health = Health::Sound;
    if (exists)
        health = closedCleanly ? DatabaseFile::checkHeader(dbPath) : DatabaseFile::checkDatabase(dbPath);
    bool lostData = false;
    if (health == Health::Damaged && !setAsideDamaged(dbPath, &lostData))
        return refuseOpen(StoreProblem::CannotOpen, QStringLiteral("the damaged file cannot be moved aside"));
    return openFile(dbPath, bkPath, health == Health::Unknown, lostData);
}

bool DatabaseManager::setAsideDamaged(const QString &path, bool *lostData)
{
    // A file of zero length held nothing the member could miss.
    const bool heldSomething = QFileInfo(path).size() > 0;
    const QString kept = DatabaseFile::setAside(path, QStringLiteral("corrupt"));
    if (kept.isEmpty())
        return false;
    qWarning() << "DatabaseManager: unreadable database file kept as" << kept;
    *lostData = *lostData || heldSomething;
    return true;
}

bool DatabaseManager::openFile(const QString &dbPath, const QString &bkPath, bool checkWhole, bool lostData)
{
    if (!QFileInfo::exists(dbPath) && !restoreBackup(dbPath, bkPath, lostData))
        return false;

    ++s_skinsRevision;
    database.setDatabaseName(dbPath);
    database.setConnectOptions(QLatin1String(kConnectOptions));
    if (!database.open())
        return refuseOpen(StoreProblem::CannotOpen, database.lastError().text());
    // SQLite quietly falls back to reading a file it may not write (another
    // user's, or one marked unchangeable). Every change of the run would then
    // fail unseen and be gone at the next start; the member is told instead,
    // as for a folder that cannot be written.
    sqlite3 *handle = SqliteHandle::of(database);
    if (handle && sqlite3_db_readonly(handle, "main") == 1)
        return refuseOpen(StoreProblem::CannotOpen, QStringLiteral("the file can only be read"));
    if (handle) {
        m_busySinceMs = 0;
        sqlite3_busy_handler(handle, &DatabaseManager::waitWhileBusy, this);
        sqlite3_commit_hook(handle, &DatabaseManager::writeLanded, this);
    }
    // Before the first write: the write-ahead log and the shared memory
    // SQLite makes beside the file take the file's own mode.
    PrivateFiles::narrowFile(dbPath);
    // Readers on the GUI thread then never wait for a worker's write.
    QSqlQuery journal(database);
    const bool writeAhead = journal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && journal.next()
                            && journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    journal.finish();
    QSqlQuery(database).exec(QLatin1String(kCacheSize));

    // Nothing is built on a store that cannot be read: where the shared
    // memory cannot be made (a full disk) every statement fails, and the
    // member would see empty lists. A file the check before the open could
    // not look at (its hot journal is rolled back by this open) is checked
    // whole now.
    const Health health = DatabaseFile::checkConnection(database, checkWhole);
    if (health != Health::Sound) {
        database.close();
        if (health == Health::Damaged && checkWhole) {
            if (!setAsideDamaged(dbPath, &lostData))
                return refuseOpen(StoreProblem::CannotOpen, QStringLiteral("the damaged file cannot be moved aside"));
            return openFile(dbPath, bkPath, false, lostData);
        }
        return refuseOpen(StoreProblem::CannotOpen, QStringLiteral("it cannot be read"));
    }
    // Where the log could be made beside the file, so can any journal: the
    // probe write (and its sync on every start) is only for a file left in
    // the older journal mode, which is what a folder that cannot be written
    // leaves it in.
    if (handle && !writeAhead && !takesWrites(handle))
        return refuseOpen(StoreProblem::CannotOpen, QStringLiteral("its folder cannot be written"));

    {
        std::lock_guard<std::mutex> locker(m_stateLock);
        m_state.filePath = dbPath;
        m_state.open = true;
        ++m_state.generation;
    }
    startKeyReservation(dbPath);
    return true;
}

bool DatabaseManager::restoreBackup(const QString &dbPath, const QString &bkPath, bool lostData)
{
    // Journals of a file that is gone must not be applied to the one that
    // takes its place.
    DatabaseFile::setAside(dbPath, QStringLiteral("orphan"));
    if (!QFileInfo::exists(bkPath)) {
        if (lostData)
            m_storeProblem = StoreProblem::StartedEmpty;
        return true;
    }
    switch (DatabaseFile::checkDatabase(bkPath)) {
    case Health::Sound:
        if (!DatabaseFile::copyReplacing(bkPath, dbPath))
            return refuseOpen(StoreProblem::CannotRestore, QStringLiteral("restoring the backup failed"));
        m_restored = true;
        GlobalVariables::sendErrorMessage(QStringLiteral("ERROR: 1002 Database is gone. retrive backup database."));
        return true;
    case Health::Damaged:
        // Nothing to restore: the run starts on a new store. Its first
        // backup would replace the damaged one, so a copy of that is kept.
        qWarning() << "DatabaseManager: the backup is unreadable; nothing restored";
        if (DatabaseFile::keepCopy(bkPath, QStringLiteral("corrupt")).isEmpty())
            m_keepBackup = true;
        m_storeProblem = StoreProblem::StartedEmpty;
        return true;
    case Health::Unknown:
        break;
    }
    // The backup may well be whole: a new store made now would stand in its
    // way at every later start.
    return refuseOpen(StoreProblem::CannotRestore, QStringLiteral("the backup cannot be read now"));
}

void DatabaseManager::setLockedNotice(std::function<void()> notice)
{
    // A write of the start may have been turned away before anyone could
    // be told, and stays lost after the lock has gone.
    m_lockedNotice.setNotice(std::move(notice));
}

namespace {
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// SQLite's busy handler of the owning connection, on the owning thread.
// Nothing here may touch the store or run an event loop: the statement that
// waits is still running.
int DatabaseManager::waitWhileBusy(void *manager, int count)
{
    auto *self = static_cast<DatabaseManager *>(manager);
    const qint64 now = monotonicMs();
    if (count == 0)
        self->m_busySinceMs = now;
    const bool lockedOut = self->m_lockedOut.load();
    if (now - self->m_busySinceMs < (lockedOut ? kLockedOutWaitMs : kBusyWaitMs)) {
        sqlite3_sleep(count < 5 ? 2 : count < 20 ? 10 : 25);
        return 1;
    }
    if (!lockedOut) {
        self->m_lockedOut = true;
        qWarning() << "DatabaseManager: another program holds the store; this write is not saved";
        self->m_lockedNotice.tell();
    }
    return 0;
}

// SQLite's commit hook of the owning connection: a write landed, so the
// file is free again.
int DatabaseManager::writeLanded(void *manager)
{
    static_cast<DatabaseManager *>(manager)->m_lockedOut = false;
    return 0;
}

bool DatabaseManager::closeCleanly()
{
    waitForKeyReservation();
    const OpenState state = openState();
    if (!state.open || QThread::currentThread() != m_ownerThread.loadAcquire())
        return false;
    // Everything still in the write-ahead log goes into the file. A reader
    // on another thread may hold the log back; the exit does not wait long
    // for it, and then records nothing.
    bool complete = false;
    {
        QSqlQuery q(database);
        q.exec(QStringLiteral("PRAGMA busy_timeout=200"));
        complete = q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
    }
    closeStore();
    return complete && DatabaseFile::recordCleanClose(state.filePath);
}

void DatabaseManager::startKeyReservation(const QString &path)
{
    waitForKeyReservation();
    TrackKey::beginReservation();
    m_keyReader.reset(QThread::create([path] {
        TrackKey::reserve(storedTrackKeys(path));
        TrackKey::endReservation();
    }));
    m_keyReader->setObjectName(QStringLiteral("store keys"));
    m_keyReader->start();
    // A thread that could not be started reads nothing: the keys are read
    // here then, or every later next() would wait for ever.
    if (!m_keyReader->isRunning() && !m_keyReader->isFinished()) {
        m_keyReader.reset();
        TrackKey::reserve(storedTrackKeys(path));
        TrackKey::endReservation();
    }
}

void DatabaseManager::waitForKeyReservation()
{
    if (m_keyReader) {
        m_keyReader->wait();
        m_keyReader.reset();
    }
}

QStringList DatabaseManager::storedTrackKeys(const QString &path)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("sonvi_keys_%1").arg(++serial);
    QStringList keys;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kDriver), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QLatin1String(kConnectOptions));
        if (db.open()) {
            // Every table that holds keys of loaded files. Shorter keys are
            // the service's ids, which a clock key (12 digits or more) never
            // equals. A table an older file lacks simply gives nothing.
            static const char *const tables[] = {"local_music_list", "folder_music_list", "recent_music_list",
                                                 "lastplay_music_list", "transfer_music_list"};
            for (const char *table : tables) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.exec(QStringLiteral("SELECT DISTINCT musickey FROM %1 WHERE length(musickey) >= 12")
                                .arg(QLatin1String(table))))
                    continue;
                while (q.next())
                    keys << q.value(0).toString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return keys;
}

QSqlError DatabaseManager::lastError()
{
    const QSqlDatabase db = connection();
    if (db.isValid())
        return db.lastError();
    // The owner's connection may tell why the store did not open. Any other
    // thread must not touch it: a connection belongs to its thread.
    if (QThread::currentThread() == m_ownerThread.loadAcquire() && database.isValid()
        && database.lastError().isValid())
        return database.lastError();
    return QSqlError(QString(), QStringLiteral("The store is not open"), QSqlError::ConnectionError);
}

bool DatabaseManager::deleteDB()
{
    waitForKeyReservation();
    QString path = closeStore();
    if (path.isEmpty())
        path = databaseFilePath();
    const bool removed = QFile::remove(path);
    if (removed) {
        for (const QString &journal : DatabaseFile::journalFiles(path))
            QFile::remove(journal);
    }
    return removed;
}

// --- backup ---------------------------------------------------------------------

bool DatabaseManager::writeStartBackup()
{
    return m_startBackupDue.exchange(false) && writeBackup();
}

bool DatabaseManager::writeBackup()
{
    // Two backups at once would each be whole, but the one that finishes
    // last wins the rename, and that may be the older snapshot.
    std::lock_guard<std::mutex> oneAtATime(m_backupLock);
    const OpenState state = openState();
    if (!state.open || m_keepBackup)
        return false;
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;

    const QString target = QFileInfo(state.filePath).absolutePath() + QStringLiteral("/my.db.bk");
    const QString temporary = DatabaseFile::temporaryNameBeside(target);
    // VACUUM INTO reads inside one transaction, so writers on other
    // connections cannot tear the copy, and it also takes in what still
    // lies in the write-ahead log.
    bool ok;
    {
        QSqlQuery q(db);
        ok = q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(temporary);
        ok = ok && q.exec();
    }
    ok = ok && DatabaseFile::isReadableDatabase(temporary) && snapshotHoldsSchema(temporary)
         && DatabaseFile::commitReplacing(temporary, target);
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

// --- query frame ------------------------------------------------------------------

bool DatabaseManager::execute(const QString &sql, const QVariantList &values) const
{
    QSqlQuery *q = preparedStatement(sql);
    if (!q)
        return false;
    for (const QVariant &v : values)
        q->addBindValue(v);
    const bool ok = q->exec();
    if (!ok)
        StoreFull::note(q->lastError());
    // Reset at once: a kept statement must hold no lock and no rows.
    q->finish();
    return ok;
}

QSqlQuery *DatabaseManager::preparedStatement(const QString &sql) const
{
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return nullptr;
    QHash<QString, QSqlQuery> *kept = &m_ownStatements;
    if (QThread::currentThread() != m_ownerThread.loadAcquire()) {
        // connection() has made this thread's entry.
        ThreadConnections *mine = thisThreadConnections();
        const auto it = mine->byManager.find(m_serial);
        if (it == mine->byManager.end())
            return nullptr;
        kept = &it->statements;
    }
    auto it = kept->find(sql);
    if (it == kept->end()) {
        if (kept->size() >= kMostStatements)
            kept->clear();
        QSqlQuery q(db);
        if (!q.prepare(sql))
            return nullptr;
        it = kept->insert(sql, q);
    }
    return &it.value();
}

bool DatabaseManager::select(QSqlQuery &query, const QString &sql, const QVariantList &values) const
{
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    query = QSqlQuery(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (query.exec())
        return true;
    StoreFull::note(query.lastError());
    return false;
}

bool DatabaseManager::insertedRow(const QString &sql, const QVariantList &values, QVariant *rowId) const
{
    QSqlQuery q;
    if (!select(q, sql, values) || q.numRowsAffected() != 1)
        return false;
    if (rowId)
        *rowId = q.lastInsertId();
    return true;
}

bool DatabaseManager::executeEach(const QString &sql, const QVariantList &values) const
{
    StoreTransaction transaction(connection());
    if (!transaction.isActive())
        return false;
    for (const QVariant &value : values) {
        if (!execute(sql, {value}))
            return false;
    }
    return transaction.commit();
}

bool DatabaseManager::runStatements(const QList<SqlStatement> &statements)
{
    bool allRan = true;
    for (const SqlStatement &s : statements)
        allRan = execute(s.sql, s.values) && allRan;
    return allRan;
}

QString DatabaseManager::text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString DatabaseManager::encipher(const QString &plain)
{
    SimpleCrypt crypt(GlobalVariables::cipherKey());
    return crypt.encryptToString(plain);
}

QString DatabaseManager::decipher(const QString &stored)
{
    SimpleCrypt crypt(GlobalVariables::cipherKey());
    const QString plain = crypt.decryptToString(stored);
    return crypt.getLastError() == SimpleCrypt::ErrorNoError ? plain : QString();
}

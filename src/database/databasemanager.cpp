#include "database/databasemanager.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QThreadStorage>

#include "database/databasefile.h"
#include "database/databaseschema.h"
#include "database/storetransaction.h"
#include "playback/trackkey.h"
#include "utility/globalvariables.h"
#include "utility/simplecrypt.h"

namespace {

const char kDriver[] = "QSQLITE";
// Writers on other threads' connections wait this long for the file lock
// instead of failing at once.
const char kConnectOptions[] = "QSQLITE_BUSY_TIMEOUT=10000";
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

} // namespace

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
    const bool existed = createSonviTables();
    updateDatabase();
    if (tablesExisted)
        *tablesExisted = existed;
    return true;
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
    database = QSqlDatabase::addDatabase(QLatin1String(kDriver), m_connectionName);

    const QString folder = dataFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString dbPath = databaseFilePath();
    const QString bkPath = backupFilePath();
    DatabaseFile::removeTemporariesOf(dbPath);
    DatabaseFile::removeTemporariesOf(bkPath);

    // A file SQLite cannot read would only fail every statement, and the
    // schema step would then take it for a missing schema. Keep it for
    // inspection and go on as if it were gone. Reading the whole file to
    // check it takes a tenth of a second per 60 MB of library; a file this
    // program closed cleanly and nothing has touched since is not read
    // again.
    const bool closedCleanly = DatabaseFile::takeCleanClose(dbPath);
    const bool exists = QFileInfo::exists(dbPath);
    m_fullCheckAtOpen = exists && !closedCleanly;
    if (exists && !(closedCleanly ? DatabaseFile::hasDatabaseHeader(dbPath) : DatabaseFile::isReadableDatabase(dbPath, false))) {
        const QString kept = DatabaseFile::setAside(dbPath, QStringLiteral("corrupt"));
        if (kept.isEmpty()) {
            qWarning() << "DatabaseManager: the database file is unreadable and cannot be moved aside:" << dbPath;
            return false;
        }
        qWarning() << "DatabaseManager: unreadable database file kept as" << kept;
    }

    if (!QFileInfo::exists(dbPath)) {
        // Journals of a file that is gone must not be applied to the one that
        // takes its place.
        DatabaseFile::setAside(dbPath, QStringLiteral("orphan"));
        if (QFileInfo::exists(bkPath)) {
            if (!DatabaseFile::isReadableDatabase(bkPath, true)) {
                qWarning() << "DatabaseManager: the backup is unreadable; nothing restored";
            } else if (!DatabaseFile::copyReplacing(bkPath, dbPath)) {
                qWarning() << "DatabaseManager: restoring the backup failed";
            } else {
                m_restored = true;
                GlobalVariables::sendErrorMessage(QStringLiteral("ERROR: 1002 Database is gone. retrive backup database."));
            }
        }
    }

    database.setDatabaseName(dbPath);
    database.setConnectOptions(QLatin1String(kConnectOptions));
    if (!database.open())
        return false;
    // Readers on the GUI thread then never wait for a worker's write.
    QSqlQuery(database).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    QSqlQuery(database).exec(QLatin1String(kCacheSize));

    {
        std::lock_guard<std::mutex> locker(m_stateLock);
        m_state.filePath = dbPath;
        m_state.open = true;
        ++m_state.generation;
    }
    startKeyReservation(dbPath);
    return true;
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
    ok = ok && DatabaseFile::isReadableDatabase(temporary, true) && DatabaseFile::commitReplacing(temporary, target);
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
    return query.exec();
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

#include "database/databasefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/sqlitehandle.h"
#include "utility/privatefiles.h"

namespace {

using Health = DatabaseFile::Health;

// Only these answers of SQLite say that the file itself is damaged; every
// other failure (a full disk, a missing right, a lock, a hot journal on a
// read-only connection) says that it could not be looked at.
Health healthOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return Health::Sound;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Health::Damaged;
    default:
        return Health::Unknown;
    }
}

// The first row of a one-column statement that must answer "ok", or a
// statement whose every row is only read.
Health runCheck(sqlite3 *handle, const char *sql, bool mustSayOk)
{
    sqlite3_stmt *statement = nullptr;
    const int prepared = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(statement);
        return healthOf(prepared);
    }
    int step = sqlite3_step(statement);
    Health health = healthOf(step);
    if (mustSayOk) {
        if (step == SQLITE_ROW) {
            const char *answer = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            health = answer && qstrcmp(answer, "ok") == 0 ? Health::Sound : Health::Damaged;
        } else if (step == SQLITE_DONE) {
            health = Health::Damaged;
        }
    } else {
        while (step == SQLITE_ROW)
            step = sqlite3_step(statement);
        health = healthOf(step);
    }
    sqlite3_finalize(statement);
    return health;
}

// A log or rollback journal with content beside the file: what the store
// holds is not in the file alone.
bool holdsJournalWrites(const QString &path)
{
    for (const QString &journal : DatabaseFile::journalFiles(path)) {
        if (!journal.endsWith(QLatin1String("-shm")) && QFileInfo(journal).size() > 0)
            return true;
    }
    return false;
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolderOf(const QString &path)
{
    // Makes the rename itself durable; failure only weakens durability.
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// What a clean-close record holds: the file's identity, size and change
// times, and no journal with writes beside it.
QByteArray cleanCloseState(const QString &path)
{
    if (holdsJournalWrites(path))
        return QByteArray();
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return QByteArray();
    return QByteArrayLiteral("sonvi clean close 1\n")
           + QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino)) + ' '
           + QByteArray::number(qint64(info.st_size)) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(info.st_ctim.tv_sec))
           + '.' + QByteArray::number(qint64(info.st_ctim.tv_nsec)) + '\n';
}

QString cleanCloseRecordOf(const QString &path)
{
    return path + QStringLiteral(".clean");
}

} // namespace

DatabaseFile::Health DatabaseFile::checkHeader(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return Health::Unknown;
    static const QByteArray header("SQLite format 3\0", 16);
    const QByteArray start = f.read(header.size());
    if (f.error() != QFileDevice::NoError)
        return Health::Unknown;
    return start == header ? Health::Sound : Health::Damaged;
}

bool DatabaseFile::recordCleanClose(const QString &path)
{
    const QString record = cleanCloseRecordOf(path);
    const QByteArray state = cleanCloseState(path);
    if (state.isEmpty()) {
        QFile::remove(record);
        return false;
    }
    // Not synced: a record lost or cut short by a crash only costs the next
    // start the whole check.
    QFile out(record);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(state) != state.size() || !out.flush()) {
        out.close();
        QFile::remove(record);
        return false;
    }
    return true;
}

bool DatabaseFile::takeCleanClose(const QString &path)
{
    const QString record = cleanCloseRecordOf(path);
    QFile in(record);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray recorded = in.read(256);
    in.close();
    // Whatever this run does next, the record no longer describes the file.
    QFile::remove(record);
    const QByteArray now = cleanCloseState(path);
    return !now.isEmpty() && recorded == now;
}

DatabaseFile::Health DatabaseFile::checkDatabase(const QString &path)
{
    const Health header = checkHeader(path);
    if (header != Health::Sound)
        return header;
    // Read-only: the check itself must not need room or rights that the
    // file's reading does not, or a full disk would pass for damage. A
    // read-only connection still makes the log and the shared memory beside
    // a store in write-ahead mode, and cannot take them away again; where no
    // journal holds writes the file alone is the whole store, and it is read
    // as an unchanging file, which makes nothing beside it. The check runs
    // before this program's own connection opens, or on a copy only it
    // holds, so nothing writes the file meanwhile.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded()
                           + (holdsJournalWrites(path) ? QByteArrayLiteral("?mode=ro") : QByteArrayLiteral("?immutable=1"));
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(uri.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Health health = healthOf(opened);
    if (opened == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 10000);
        health = runCheck(handle, "PRAGMA quick_check", true);
    }
    sqlite3_close(handle);
    return health;
}

DatabaseFile::Health DatabaseFile::checkConnection(const QSqlDatabase &db, bool quickCheck)
{
    sqlite3 *handle = SqliteHandle::of(db);
    if (!handle)
        return Health::Unknown;
    return quickCheck ? runCheck(handle, "PRAGMA quick_check", true)
                      : runCheck(handle, "SELECT name FROM sqlite_master", false);
}

bool DatabaseFile::isReadableDatabase(const QString &path)
{
    return checkDatabase(path) == Health::Sound;
}

QString DatabaseFile::freeName(const QString &path, const QString &tag)
{
    const QString base = QStringLiteral("%1.%2-%3").arg(path, tag,
                                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + QStringLiteral("-wal"))
                    || QFileInfo::exists(candidate + QStringLiteral("-journal"));
         ++n)
        candidate = QStringLiteral("%1-%2").arg(base).arg(n);
    return candidate;
}

QString DatabaseFile::setAside(const QString &path, const QString &tag)
{
    const QString target = freeName(path, tag);
    const bool mainExists = QFileInfo::exists(path);
    if (mainExists && !QFile::rename(path, target))
        return QString();
    // The journals belong to the file just moved; left behind, SQLite would
    // apply them to whatever file next takes this name.
    const QStringList journals = journalFiles(path);
    for (const QString &journal : journals) {
        if (QFileInfo::exists(journal))
            QFile::rename(journal, target + journal.mid(path.size()));
    }
    return mainExists ? target : QString();
}

QString DatabaseFile::keepCopy(const QString &path, const QString &tag)
{
    const QString target = freeName(path, tag);
    return copyReplacing(path, target) ? target : QString();
}

bool DatabaseFile::copyReplacing(const QString &from, const QString &to)
{
    const QString temporary = temporaryNameBeside(to);
    if (!QFile::copy(from, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    if (!commitReplacing(temporary, to)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool DatabaseFile::commitReplacing(const QString &finishedFile, const QString &target)
{
    if (!PrivateFiles::narrowFile(finishedFile) || !syncFile(finishedFile))
        return false;
    // rename(2) replaces the target atomically; QFile::rename refuses to.
    if (std::rename(QFile::encodeName(finishedFile).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    syncFolderOf(target);
    return true;
}

QString DatabaseFile::temporaryNameBeside(const QString &target)
{
    QString candidate;
    do {
        candidate = QStringLiteral("%1.tmp-%2").arg(target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(candidate));
    return candidate;
}

void DatabaseFile::removeTemporariesOf(const QString &target)
{
    const QFileInfo info(target);
    QDir folder = info.absoluteDir();
    const QStringList leftovers = folder.entryList({info.fileName() + QStringLiteral(".tmp-*")}, QDir::Files);
    for (const QString &name : leftovers)
        folder.remove(name);
}

QStringList DatabaseFile::journalFiles(const QString &path)
{
    return {path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

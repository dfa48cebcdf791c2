#include "database/databasefile.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QAtomicInteger<quint64> s_checkSerial;

bool hasSqliteHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray header("SQLite format 3\0", 16);
    return f.read(16) == header;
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
    for (const QString &journal : DatabaseFile::journalFiles(path)) {
        struct stat info {};
        if (journal.endsWith(QLatin1String("-shm")) || ::stat(QFile::encodeName(journal).constData(), &info) != 0)
            continue;
        if (info.st_size != 0)
            return QByteArray();
    }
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

bool DatabaseFile::hasDatabaseHeader(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0 && hasSqliteHeader(path);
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

bool DatabaseFile::isReadableDatabase(const QString &path, bool readOnly)
{
    if (!hasDatabaseHeader(path))
        return false;

    const QString name = QStringLiteral("sonvi_check_%1").arg(++s_checkSerial);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next()
                 && q.value(0).toString() == QLatin1String("ok");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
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
    if (!syncFile(finishedFile))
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

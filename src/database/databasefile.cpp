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

} // namespace

bool DatabaseFile::isReadableDatabase(const QString &path, bool readOnly)
{
    QFileInfo info(path);
    if (!info.isFile() || info.size() == 0 || !hasSqliteHeader(path))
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

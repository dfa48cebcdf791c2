/*
 * Resolves paths against the executable's folder and does the reading, writing, copying, counting
 * and deleting on the result. Methods that take a caller's path send it through getFullPath()
 * first, while the folder walkers dir_size(), getFileList() and fileCount() and the reader
 * readAllTextFullPath() use it as given. Failure comes back as false, zero or an empty value,
 * without a reason. Deleting and counting recurse through delDir() and fileCounter(), and neither
 * descends into a linked folder.
 */
#include "utility/fileutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

FileUtils::FileUtils()
    : QObject(nullptr)
{
}

bool FileUtils::exists(QString fileName)
{
    return existsFullPath(getFullPath(fileName));
}

QString FileUtils::getAppInstancePath()
{
    // Needs the QCoreApplication object. canonicalPath() resolves links and gives empty text if
    // the folder no longer exists.
    return QDir(QCoreApplication::applicationDirPath()).canonicalPath();
}

QString FileUtils::getFullPath(const QString &path)
{
    // "images/a.png" becomes the executable's folder plus "/images/a.png". Empty text counts as
    // relative too and yields that folder with a slash.
    if (QDir::isRelativePath(path))
        return getAppInstancePath() + QLatin1Char('/') + path;
    // Only one separator is cut, and only from an absolute path: "/music/" becomes "/music".
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path.left(path.size() - 1);
    return path;
}

bool FileUtils::existsFullPath(const QString &path)
{
    return QFileInfo::exists(getFullPath(path));
}

qint64 FileUtils::getFileSize(const QString &path)
{
    const QFileInfo info(getFullPath(path));
    // Zero can mean an empty file, a missing one or a folder; callers who care must ask exists()
    // as well.
    return info.isFile() ? info.size() : 0;
}

qint64 FileUtils::dir_size(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return 0;
    qint64 total = 0;
    // Sums the files directly inside the folder; subfolders are not entered. Hidden files count
    // and links do not.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        total += entry.size();
    return total;
}

QString FileUtils::readAllText(const QString &path)
{
    const QString full = getFullPath(path);
    if (!existsFullPath(full))
        return QString();
    QFile file(full);
    // Text mode turns CR LF into LF on reading. A failed open gives the same empty text as an
    // empty file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
}

QString FileUtils::readAllTextFullPath(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
}

bool FileUtils::writeText(const QString &path, const QString &text)
{
    QFile file(getFullPath(path));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream << text;
    return true;
}

QByteArray FileUtils::readLocalFile(const QString &path)
{
    QFile file(getFullPath(path));
    // Opened without the Text flag, so the bytes arrive unchanged, CR LF included.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool FileUtils::makeDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString full = getFullPath(path);
    if (QDir(full).exists())
        return true;
    // mkdir() makes one level only, so the parent must exist; makePath() is the one that makes the
    // missing parents.
    return QDir().mkdir(full);
}

bool FileUtils::makePath(const QString &path)
{
    const QString full = getFullPath(path);
    if (QFileInfo::exists(full))
        return true;
    return QDir().mkpath(full);
}

bool FileUtils::saveFile(const QByteArray &data, const QString &path, bool overwrite)
{
    // Tests for null, not for empty: an empty but non-null array is accepted and makes a file of
    // no bytes.
    if (data.isNull() || path.isEmpty())
        return false;
    // The search starts at index 1 so that a leading slash alone is not taken for a parent:
    // "cache/a.bin" makes "cache", while "/a.bin" makes nothing.
    if (path.indexOf(QLatin1Char('/'), 1) > 0)
        makePath(path.left(path.lastIndexOf(QLatin1Char('/'))));

    const QString full = getFullPath(path);
    if (!overwrite && QFileInfo::exists(full))
        return false;
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

QStringList FileUtils::getFileList(const QString &path)
{
    return QDir(path).entryList(QDir::Files);
}

bool FileUtils::copyFile(const QString &from, const QString &to)
{
    const QString source = getFullPath(from);
    const QString target = getFullPath(to);
    // Checked before the target is touched, so a missing source does not cost the caller the old
    // target.
    if (!existsFullPath(source))
        return false;
    // Without this return, copying a file onto itself would delete it at the remove below.
    if (source.compare(target, Qt::CaseInsensitive) == 0)
        return true;
    // QFile::copy() refuses an existing target, so the old one has to go first.
    if (QFileInfo::exists(target))
        QFile::remove(target);
    else
        QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(source, target);
}

bool FileUtils::rmPath(const QString &path)
{
    return delDir(QFileInfo(getFullPath(path)));
}

bool FileUtils::delDir(const QFileInfo &info)
{
    // A link to a folder is removed as a link: following it would empty a
    // folder that lives elsewhere.
    if (info.isDir() && !info.isSymLink()) {
        // Hidden and system entries are listed too, because rmdir() fails on a folder that still
        // holds anything.
        const QFileInfoList entries = QDir(info.absoluteFilePath())
                                          .entryInfoList(QDir::AllEntries | QDir::Hidden
                                                         | QDir::System | QDir::NoDotAndDotDot);
        // Results of single entries are not collected: one that stays behind makes the rmdir()
        // below fail, and so the whole call returns false.
        for (const QFileInfo &entry : entries)
            delDir(entry);
        return QDir().rmdir(info.absoluteFilePath());
    }
    return QFile::remove(info.absoluteFilePath());
}

int FileUtils::fileCount(const QString &path)
{
    int count = 0;
    fileCounter(path, &count);
    return count;
}

void FileUtils::fileCounter(const QString &path, int *count)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        ++*count;
        return;
    }
    // Linked folders are not followed: a link back up the tree would never end.
    if (!info.isDir() || info.isSymLink())
        return;
    // Hidden entries are not listed, so they do not count.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        fileCounter(entry.absoluteFilePath(), count);
}

bool FileUtils::isAbsolute(const QString &path)
{
    return !QDir::isRelativePath(path);
}

bool FileUtils::rmFile(const QString &path)
{
    // A file that is already gone counts as removed.
    if (!exists(path))
        return true;
    return QFile::remove(getFullPath(path));
}

bool FileUtils::renameFile(const QString &from, const QString &to)
{
    if (!exists(from))
        return false;
    // QFile::rename() does not overwrite: an existing target makes this return false.
    return QFile::rename(getFullPath(from), getFullPath(to));
}

bool FileUtils::createFile(const QString &path, qint64 size, bool makeParent)
{
    const QString full = getFullPath(path);
    if (full.isEmpty() || QFileInfo(full).isDir())
        return false;
    if (makeParent) {
        const QString parent = QFileInfo(full).absolutePath();
        if (!QDir(parent).exists())
            QDir().mkpath(parent);
    }
    QFile file(full);
    // ReadWrite without Truncate keeps the content of an existing file. With size below 1 it stays
    // as it is; otherwise resize() cuts or extends it to exactly size bytes.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (size < 1) {
        file.close();
        return true;
    }
    if (!file.resize(size)) {
        file.close();
        // Removed so that no file of the wrong size is left behind.
        file.remove();
        return false;
    }
    return true;
}

QString FileUtils::dialogStartFolder(const QString &preferred)
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    for (const QString &folder : {preferred, music}) {
        // isDir() would judge a relative path by the working folder, hence the test for an
        // absolute one.
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    }
    return QDir::homePath();
}

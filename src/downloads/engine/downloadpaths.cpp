#include "downloads/engine/downloadpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include <cerrno>
#include <cstdio>

#include "database/databasemanager.h"

namespace {

constexpr int kMaxNameBytes = 255;
// Gives up numbering after this many taken names; the move then fails and
// the row shows "error" rather than looping over a folder full of copies.
constexpr int kMaxNumbered = 10000;

bool isUnsafeChar(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f
        || c.category() == QChar::Other_Control;
}

// Drops whole characters from the end until the UTF-8 form fits.
QString cutToBytes(QString name, int maxBytes)
{
    while (name.toUtf8().size() > maxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate())
            name.chop(1);
    }
    return name;
}

QString cleaned(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (!isUnsafeChar(c))
            out.append(c);
    }
    return cutToBytes(out, kMaxNameBytes);
}

bool usable(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

// The folder names of path, last first, when path is absolute, clean and
// ends in a safe file name; empty otherwise.
QStringList foldersAbove(const QString &path)
{
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || !DownloadPaths::hasSafeFileName(path))
        return {};
    QStringList parts = path.split(QLatin1Char('/'));
    parts.removeLast();
    std::reverse(parts.begin(), parts.end());
    return parts;
}

} // namespace

QString DownloadPaths::safeFileName(const QString &raw, const QString &musickey, const QString &format)
{
    // The address may end in a query or be percent-encoded; only the path's
    // last element names the file.
    QString path = raw;
    const int query = path.indexOf(QLatin1Char('?'));
    if (query >= 0)
        path.truncate(query);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = cleaned(path.mid(slash + 1));
    if (usable(name))
        return name;
    const QString suffix = format == QLatin1String("flac") ? QStringLiteral(".flac") : QStringLiteral(".mp3");
    QString fallback = cleaned(musickey);
    if (!usable(fallback))
        fallback = QStringLiteral("download");
    return cutToBytes(fallback, kMaxNameBytes - suffix.size()) + suffix;
}

bool DownloadPaths::hasSafeFileName(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return false;
    const QString name = QFileInfo(path).fileName();
    return usable(name) && cleaned(name) == name;
}

bool DownloadPaths::isWorkPath(const QString &path)
{
    return foldersAbove(path).value(0) == QLatin1String("download_cache");
}

bool DownloadPaths::isFinalPath(const QString &path, const QString &format)
{
    static const QStringList qualities{QStringLiteral("64k"), QStringLiteral("320k"), QStringLiteral("flac")};
    const QStringList folders = foldersAbove(path);
    return qualities.contains(format) && folders.value(0) == format && folders.value(1) == QLatin1String("music");
}

QString DownloadPaths::numbered(const QString &path, int n)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // "a.b.mp3" -> "a.b (2).mp3"; a name without a dot (or only a leading
    // one) gets the number at its end.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    const QString newName = cutToBytes(base, kMaxNameBytes - (suffix + ext).toUtf8().size()) + suffix + ext;
    return info.dir().filePath(newName);
}

QString DownloadPaths::finalPathFor(DatabaseManager *store, const QString &path, const QString &musickey)
{
    const auto takenByOther = [&](const QString &candidate) {
        return store && store->isDownloadPathTaken(candidate, musickey);
    };
    if (!takenByOther(path))
        return path;
    for (int n = 2; n < kMaxNumbered; ++n) {
        const QString candidate = numbered(path, n);
        if (!QFileInfo::exists(candidate) && !takenByOther(candidate))
            return candidate;
    }
    return QString();
}

bool DownloadPaths::moveReplacing(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile())
        return false;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // rename(2) replaces the target in one step.
    if (std::rename(source.constData(), target.constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    const QString beside = to + QStringLiteral(".part");
    QFile::remove(beside);
    if (!QFile::copy(from, beside))
        return false;
    if (std::rename(QFile::encodeName(beside).constData(), target.constData()) != 0) {
        QFile::remove(beside);
        return false;
    }
    QFile::remove(from);
    return true;
}

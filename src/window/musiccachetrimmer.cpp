#include "window/musiccachetrimmer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "soundcore.h"
#include "utility/fileutils.h"

namespace {

// The engine names the cache file of a streamed address this way (12 hex
// digits of the address's MD5, then the cleaned file name) and writes it as
// name + ".part" until the download completes.
// TODO(engine): replace by an accessor of SoundCore once it offers one.
QString engineCacheName(const QString &url)
{
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex().left(12));
    QString name = QUrl(url).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return name.isEmpty() ? hash : hash + QLatin1Char('_') + name.right(80);
}

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

} // namespace

qint64 MusicCacheTrimmer::limitBytes(bool autoCache, int autoCacheSize)
{
    return autoCache ? qint64(5024) * 1024000 : qint64(autoCacheSize) * 1024000;
}

QSet<QString> MusicCacheTrimmer::engineFiles(const QString &cacheFolder)
{
    QSet<QString> files;
    const SoundCore *core = SoundCore::instance();
    if (!core || cacheFolder.isEmpty())
        return files;
    const QDir folder(cacheFolder);
    const QString url = core->url();
    if (url.isEmpty())
        return files;
    const QUrl parsed(url);
    if (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https")) {
        const QString plain = core->mplainUrl();
        const QString name = engineCacheName(plain.isEmpty() ? url : plain);
        files.insert(canonical(folder.filePath(name)));
        files.insert(canonical(folder.filePath(name + QStringLiteral(".part"))));
    } else {
        files.insert(canonical(parsed.isLocalFile() ? parsed.toLocalFile() : url));
    }
    return files;
}

QStringList MusicCacheTrimmer::trim(const QString &folder, qint64 limit, const QSet<QString> &protectedFiles)
{
    QStringList deleted;
    const qint64 size = FileUtils::dir_size(folder);
    if (size <= limit)
        return deleted;

    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time);
    qint64 total = 0;
    for (int i = files.size() - 1; i >= 0; --i) {
        const QFileInfo &file = files.at(i);
        const QString path = file.absoluteFilePath();
        if (protectedFiles.contains(canonical(path)))
            continue;
        const qint64 fileSize = file.size();
        if (QFile::remove(path))
            deleted.append(path);
        // A file that would not go still counts, so one stubborn file cannot
        // make the walk delete everything else.
        total += fileSize;
        if (double(total) > 0.02 * double(size))
            break;
    }
    return deleted;
}

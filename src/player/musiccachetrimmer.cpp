#include "player/musiccachetrimmer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "soundcore.h"

namespace {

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
    const QString url = core->url();
    if (url.isEmpty())
        return files;
    const QString cacheFile = core->cacheFilePath();
    if (!cacheFile.isEmpty()) {
        // A stream: the engine's cache file, and the partial file while its
        // download runs.
        files.insert(canonical(cacheFile));
        const QString partial = core->partialCacheFilePath();
        if (!partial.isEmpty())
            files.insert(canonical(partial));
    } else {
        const QUrl parsed(url);
        files.insert(canonical(parsed.isLocalFile() ? parsed.toLocalFile() : url));
    }
    return files;
}

QStringList MusicCacheTrimmer::trim(const QString &folder, qint64 limit, const QSet<QString> &protectedFiles)
{
    QStringList deleted;
    // Only the engine's own cache files are measured and deleted: the
    // member may have pointed the cache at a folder that holds other files.
    const QDir dir(folder);
    QFileInfoList files;
    qint64 size = 0;
    for (const QFileInfo &file :
         dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time)) {
        if (!SoundCore::isCacheFileName(file.fileName()))
            continue;
        files.append(file);
        size += file.size();
    }
    if (size <= limit)
        return deleted;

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

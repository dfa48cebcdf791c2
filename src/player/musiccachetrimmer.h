#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Keeps the music cache folder (streamed tracks kept for replay) under the
// member's limit: when the engine's cache files directly inside it weigh
// more than the limit, the oldest are deleted until a little over 2 % of
// the measured size is gone. Other files of the folder (the member may have
// chosen one of their own) and sub-folders are neither measured nor touched.
//
// The file the engine is playing from or streaming into is never deleted:
// the caller names those files (protectedFiles) on the GUI thread, where the
// engine lives, before the trim starts on a pool thread.
//
// Stateless; the trim itself runs on any thread and touches only the folder.
class MusicCacheTrimmer
{
public:
    MusicCacheTrimmer() = delete;

    // 5144576000 bytes when automatic caching is on, else the member's size
    // in units of 1024000 bytes.
    static qint64 limitBytes(bool autoCache, int autoCacheSize);

    // The files of the cache folder that the engine uses now: the local file
    // it plays when that lies in the folder, and the cache file of the
    // address it streams (with the partial file it writes first).
    static QSet<QString> engineFiles(const QString &cacheFolder);

    // Trims folder to limit; returns the absolute paths it deleted.
    static QStringList trim(const QString &folder, qint64 limit, const QSet<QString> &protectedFiles);
};

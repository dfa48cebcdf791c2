#pragma once

#include <QString>

class DatabaseManager;

// File names and final paths of downloads. A download's names come from
// the service (the track's address) and from the rows the dialogs stored,
// so they are checked before any file is opened, moved or removed under
// them.
//
// Stateless; any thread (ownership lookups use the calling thread's
// connection of the store).
class DownloadPaths
{
public:
    // A file name for a track: the decoded last path element of raw,
    // without separators, control characters or NUL, cut to at most 255
    // UTF-8 bytes. When nothing usable is left ("", "." or ".."), the
    // musickey followed by ".flac" for lossless or ".mp3" otherwise.
    static QString safeFileName(const QString &raw, const QString &musickey, const QString &format);

    // True when path ends in a name that safeFileName would keep as it is.
    static bool hasSafeFileName(const QString &path);

    // The folders a queue row's files must lie in. Each download folder
    // keeps its finished files in "music/<quality word>" and every cache
    // folder its work files in "download_cache"; a row keeps the folders it
    // was queued with when the member picks other folders later, so the
    // folders are known by their shape, not by the settings of the moment.
    //
    // True when path is absolute and clean (no ".", ".." or empty element)
    // and names a file with a safe name directly inside a folder called
    // "download_cache".
    static bool isWorkPath(const QString &path);
    // True when path is absolute and clean and names a file with a safe
    // name directly inside "music/<format>", format being "64k", "320k" or
    // "flac".
    static bool isFinalPath(const QString &path, const QString &format);

    // "name (n).ext" beside path, n = 2, 3 ...
    static QString numbered(const QString &path, int n);

    // The final path a finished download may take: path itself when no file
    // lies there, or when the file there belongs to no other track of the
    // queue or the finished list (it is then replaced); otherwise the first
    // free numbered path that no other track claims either.
    static QString finalPathFor(DatabaseManager *store, const QString &path, const QString &musickey);

    // Moves from over to, replacing a file at to. Across file systems the
    // bytes are copied to a file beside to first and then renamed, so to is
    // never seen half written. False, with from kept, on any failure.
    static bool moveReplacing(const QString &from, const QString &to);
};

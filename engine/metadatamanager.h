#pragma once

#include <QList>
#include <QStringList>

#include <mutex>

class FileInfo;

// Reads length and tags of local audio files (TagLib) and names the file types
// the engine plays.
//
// Threading: instance() and every method may be called from any thread, also
// from several at once (the program's file loader reads on a worker thread
// while the GUI thread asks for the filters). TagLib does not promise to be
// re-entrant, so its use is serialised by m_tagLock; the type tables are fixed
// at construction and only read afterwards.
class MetaDataManager
{
public:
    static MetaDataManager *instance();

    // New records for a local path (a plain path or a file: URL), in order; the
    // caller owns them. A folder, a missing or unreadable file and a file of a
    // type the engine does not play give an empty list; its path is then
    // appended to *skipped when skipped is given. readTags false leaves the
    // tags out but still reads the length.
    QList<FileInfo *> createPlayList(const QString &path, bool readTags = true,
                                     QStringList *skipped = nullptr) const;
    // The same for a regular file (not a link) a folder walk has just
    // listed, by its clean absolute path: the walk has learnt its type with
    // its name, so it is not looked up again. A file that cannot be read
    // gives an empty list, as TagLib cannot open it.
    QList<FileInfo *> readListedFile(const QString &absolutePath, bool readTags) const;

    // The length in milliseconds of an MP3 whose bitrate varies and that has
    // no Xing, Info or VBRI header, counted from its frames; 0 for any other
    // file. The decoder can only estimate the length of such a file until
    // it has read it all.
    qint64 countedMp3Length(const QString &localPath) const;

    // Wildcard patterns of every playable file type ("*.mp3", ...).
    QStringList nameFilters() const;
    // One dialog filter text per type ("MPEG Files (*.mp3)", ...).
    QStringList filters() const;
    // Whether a file name matches one of the patterns (case-insensitive).
    bool supports(const QString &fileName) const;

    // Called by the GUI thread before a worker thread starts reading; the
    // tables are already complete, so this only makes sure the instance
    // exists before the worker uses it.
    void prepareForAnotherThread();

private:
    MetaDataManager();
    // Length and tags of a regular file of a supported type; null when
    // TagLib cannot read it as audio the player plays.
    FileInfo *readFile(const QString &localPath, bool readTags) const;

    Q_DISABLE_COPY(MetaDataManager)

    struct Format {
        QString description;
        QStringList patterns;
    };
    QList<Format> m_formats;
    QStringList m_suffixes;   // ".mp3", ...: each pattern without its "*"
    // A standard mutex rather than QMutex, so that the race checker sees it.
    mutable std::mutex m_tagLock;
};

#pragma once

#include <QFile>

typedef struct _GstAppSrc GstAppSrc;

// Feeds a pipeline's appsrc from a cache file that a StreamDownloader is
// still writing: the pipeline reads and seeks in whatever has arrived, and
// when it asks for bytes that have not arrived yet it waits for them (the
// feed posts an application message "sonvi-stream-starved" on the pipeline's
// bus so that the engine can report buffering).
//
// Threading: attach(), the appsrc callbacks and readOffset() run on
// GStreamer threads; setAvailable(), setTotal(), finish() and fail() on the
// GUI thread. One lock, shared by every feed, guards every member. GStreamer
// hands a feed to its threads under locks of its own, which the race checker
// cannot see; a lock that is not part of the feed is one its threads can take
// before they read anything of it, and the constructor and destructor take
// it too, so the checker sees the whole life of a feed in order. It is a
// standard mutex, not QMutex, for the same reason. The feed must outlive the
// pipeline's streaming: the owner sets the pipeline to NULL before
// destroying it.
class StreamFeed
{
public:
    // Opens its own read handle on the (growing) cache file at once, so that
    // renaming the finished file does not disturb reading. An empty path
    // makes a feed that holds every byte in memory (see appendInMemory).
    explicit StreamFeed(const QString &cachePath);
    ~StreamFeed();

    bool isOpen() const;

    // Takes over the pipeline's appsrc (called from playbin's "source-setup").
    void attach(GstAppSrc *source);

    // Bytes now on disk from offset 0. Wakes a waiting reader.
    void setAvailable(qint64 bytes);
    // The stream's whole size, once known.
    void setTotal(qint64 bytes);
    // The cache file stopped taking bytes (a full disk): the first
    // fileBytes bytes are read from it, every later byte is handed over with
    // appendInMemory. The track plays on; only the cached copy is lost.
    void keepInMemory(qint64 fileBytes);
    // Bytes that follow what is available, held in memory. Wakes a waiting
    // reader.
    void appendInMemory(const QByteArray &bytes);
    // The download has ended: the reader gets end-of-stream where the data ends.
    void finish();
    // The download broke off: the same, the engine tells the two apart.
    void fail();

    qint64 readOffset() const;
    qint64 available() const;
    // The stream offset the reader waits at, -1 when it is not waiting. A
    // seek can put it well beyond what has arrived.
    qint64 waitingOffset() const;
    // Where the reader last jumped to (-1: never); *count, when given,
    // receives how many jumps it has made, so that a caller can tell a new
    // one from the one it saw before.
    qint64 lastSeekOffset(quint64 *count) const;

private:
    static void needData(GstAppSrc *source, unsigned length, void *self);
    static int seekData(GstAppSrc *source, quint64 offset, void *self);

    // With the feeds' lock held: push the next chunk, signal the end, or
    // start waiting.
    void feedLocked();

    QFile m_file;
    // Bytes of the stream that lie in the file; the rest is in m_memory.
    // -1: all of them (the usual case).
    qint64 m_fileBytes = -1;
    QByteArray m_memory;
    GstAppSrc *m_source = nullptr;
    qint64 m_available = 0;
    qint64 m_total = -1;
    qint64 m_offset = 0;
    qint64 m_lastSeek = -1;
    quint64 m_seeks = 0;
    bool m_waiting = false;
    bool m_ended = false;
    bool m_endSent = false;
};

/*
 * Hands a stream's bytes to an appsrc in chunks, from a file, from memory, or from the file first
 * and memory after it. Requests from the appsrc and announcements from the download meet in
 * feedLocked(), which pushes one chunk, sends the end or starts waiting. While m_waiting is set,
 * the next announcement of new bytes or of the end makes the push that the request could not. A
 * seek only moves m_offset; the bytes follow with a later request.
 */
#include "streamfeed.h"

#include <cstring>
#include <mutex>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace {

const qint64 ChunkSize = 64 * 1024;

std::mutex &feedLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

StreamFeed::StreamFeed(const QString &cachePath)
    : m_file(cachePath)
{
    std::lock_guard<std::mutex> locker(feedLock());
    // With an empty path the file part ends at 0, so every offset is looked up in memory.
    if (cachePath.isEmpty())
        m_fileBytes = 0;
    else
        m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

StreamFeed::~StreamFeed()
{
    std::lock_guard<std::mutex> locker(feedLock());
    if (m_source)
        gst_object_unref(m_source);
}

bool StreamFeed::isOpen() const
{
    std::lock_guard<std::mutex> locker(feedLock());
    return m_file.isOpen() || m_fileBytes == 0;
}

void StreamFeed::attach(GstAppSrc *source)
{
    std::lock_guard<std::mutex> locker(feedLock());
    if (m_source)
        gst_object_unref(m_source);
    // The feed holds a reference of its own, given back when another source is attached or the
    // feed is destroyed.
    m_source = GST_APP_SRC(gst_object_ref(source));
    m_offset = 0;
    m_waiting = false;
    m_endSent = false;

    gst_app_src_set_stream_type(m_source, GST_APP_STREAM_TYPE_SEEKABLE);
    g_object_set(m_source, "format", GST_FORMAT_BYTES, nullptr);
    // While the total is still -1, appsrc takes the size as unknown; setTotal() passes on the real
    // one later.
    gst_app_src_set_size(m_source, m_total);

    GstAppSrcCallbacks callbacks = {};
    callbacks.need_data = &StreamFeed::needData;
    callbacks.seek_data = reinterpret_cast<gboolean (*)(GstAppSrc *, guint64, gpointer)>(&StreamFeed::seekData);
    gst_app_src_set_callbacks(m_source, &callbacks, this, nullptr);
}

void StreamFeed::setAvailable(qint64 bytes)
{
    std::lock_guard<std::mutex> locker(feedLock());
    // The count only grows here, so a repeated or late smaller figure neither takes bytes back nor
    // wakes the reader.
    if (bytes <= m_available)
        return;
    m_available = bytes;
    if (m_waiting)
        feedLocked();
}

void StreamFeed::setTotal(qint64 bytes)
{
    std::lock_guard<std::mutex> locker(feedLock());
    m_total = bytes;
    if (m_source)
        gst_app_src_set_size(m_source, bytes);
}

void StreamFeed::keepInMemory(qint64 fileBytes)
{
    std::lock_guard<std::mutex> locker(feedLock());
    if (m_fileBytes >= 0)
        return;
    // The split never lies past what was announced: with 5000 bytes available and fileBytes 8000
    // it becomes 5000. It is set once; later calls return above.
    m_fileBytes = qBound<qint64>(0, fileBytes, m_available);
    // Anything announced past that point was never safely written.
    m_available = m_fileBytes;
}

void StreamFeed::appendInMemory(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(feedLock());
    if (m_fileBytes < 0 || bytes.isEmpty())
        return;
    m_memory.append(bytes);
    m_available = m_fileBytes + m_memory.size();
    if (m_waiting)
        feedLocked();
}

void StreamFeed::finish()
{
    std::lock_guard<std::mutex> locker(feedLock());
    m_ended = true;
    if (m_waiting)
        feedLocked();
}

void StreamFeed::fail()
{
    // finish() takes the lock itself. Holding it here as well would deadlock, since std::mutex is
    // not recursive.
    finish();
}

qint64 StreamFeed::readOffset() const
{
    std::lock_guard<std::mutex> locker(feedLock());
    return m_offset;
}

qint64 StreamFeed::available() const
{
    std::lock_guard<std::mutex> locker(feedLock());
    return m_available;
}

qint64 StreamFeed::waitingOffset() const
{
    std::lock_guard<std::mutex> locker(feedLock());
    return m_waiting ? m_offset : -1;
}

qint64 StreamFeed::lastSeekOffset(quint64 *count) const
{
    std::lock_guard<std::mutex> locker(feedLock());
    if (count)
        *count = m_seeks;
    return m_lastSeek;
}

void StreamFeed::needData(GstAppSrc *, unsigned, void *self)
{
    auto *feed = static_cast<StreamFeed *>(self);
    std::lock_guard<std::mutex> locker(feedLock());
    feed->feedLocked();
}

int StreamFeed::seekData(GstAppSrc *, quint64 offset, void *self)
{
    auto *feed = static_cast<StreamFeed *>(self);
    std::lock_guard<std::mutex> locker(feedLock());
    // Seeks beyond what has arrived are accepted: the download is sequential,
    // so the reader simply waits until the bytes are there.
    feed->m_offset = qint64(offset);
    feed->m_lastSeek = qint64(offset);
    ++feed->m_seeks;
    // The old wait belonged to the old offset. With it cleared, new bytes are not pushed before
    // appsrc asks again, and a wait at the new offset is reported afresh.
    feed->m_waiting = false;
    feed->m_endSent = false;
    return TRUE;
}

void StreamFeed::feedLocked()
{
    if (!m_source)
        return;
    const bool fromFile = m_fileBytes < 0 || m_offset < m_fileBytes;
    if (m_offset < m_available && (!fromFile || m_file.isOpen())) {
        // A chunk never crosses from file to memory. With 100000 bytes in the file, 150000
        // available and the offset at 65536, it is cut to 34464 bytes; the next one starts at
        // memory index 0 and takes the remaining 50000.
        const qint64 end = fromFile && m_fileBytes >= 0 ? m_fileBytes : m_available;
        const qint64 size = qMin(ChunkSize, end - m_offset);
        GstBuffer *buffer = gst_buffer_new_allocate(nullptr, gsize(size), nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        qint64 got = -1;
        if (!fromFile) {
            const qint64 start = m_offset - m_fileBytes;
            got = qMin(size, qint64(m_memory.size()) - start);
            if (got > 0)
                std::memcpy(map.data, m_memory.constData() + start, size_t(got));
        } else if (m_file.seek(m_offset)) {
            got = m_file.read(reinterpret_cast<char *>(map.data), size);
        }
        gst_buffer_unmap(buffer, &map);
        if (got <= 0) {
            // The cache file cannot be read back: end the stream here, the
            // decoder reports whatever that means for the track.
            gst_buffer_unref(buffer);
            if (!m_endSent) {
                m_endSent = true;
                gst_app_src_end_of_stream(m_source);
            }
            return;
        }
        // A read may bring less than was asked for. The buffer shrinks to what came, and m_offset
        // moves by the same amount, so the next chunk joins on without a gap.
        gst_buffer_set_size(buffer, gsize(got));
        GST_BUFFER_OFFSET(buffer) = guint64(m_offset);
        m_offset += got;
        m_waiting = false;
        // The push takes over the buffer, so it is not unreferenced here.
        gst_app_src_push_buffer(m_source, buffer);
        return;
    }
    if (m_ended) {
        m_waiting = false;
        if (!m_endSent) {
            m_endSent = true;
            gst_app_src_end_of_stream(m_source);
        }
        return;
    }
    // Posted only on entering the wait, so repeated requests at the same starved offset give one
    // message.
    if (!m_waiting) {
        m_waiting = true;
        GstStructure *info = gst_structure_new_empty("sonvi-stream-starved");
        gst_element_post_message(GST_ELEMENT(m_source),
                                 gst_message_new_application(GST_OBJECT(m_source), info));
    }
}

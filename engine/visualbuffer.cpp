/*
 * Keeps the last Size frames in two ring arrays, one for each side, and counts the blocks written
 * to them. addSamples() overwrites the oldest slots, and read() unrolls the ring into time order
 * under the same mutex. The output state is separate from this: it takes no lock and goes straight
 * to the listener.
 */
#include "visualbuffer.h"

#include <cstring>

VisualBuffer::VisualBuffer()
{
    std::memset(m_left, 0, sizeof(m_left));
    std::memset(m_right, 0, sizeof(m_right));
}

VisualBuffer *VisualBuffer::instance()
{
    static VisualBuffer buffer;
    return &buffer;
}

void VisualBuffer::addSamples(const float *interleaved, int frames, int channels)
{
    if (!interleaved || frames <= 0 || channels <= 0)
        return;
    // Only the newest Size frames can ever be read.
    if (frames > Size) {
        // For 1000 stereo frames this skips 488 frames, which is 976 floats.
        interleaved += (frames - Size) * channels;
        frames = Size;
    }
    std::lock_guard<std::mutex> locker(m_mutex);
    for (int i = 0; i < frames; ++i) {
        const float *frame = interleaved + i * channels;
        m_left[m_writeIndex] = frame[0];
        m_right[m_writeIndex] = channels > 1 ? frame[1] : frame[0];
        m_writeIndex = (m_writeIndex + 1) % Size;
    }
    // Counts calls, not frames: readers only compare it for a change.
    ++m_sequence;
}

void VisualBuffer::clear()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    std::memset(m_left, 0, sizeof(m_left));
    std::memset(m_right, 0, sizeof(m_right));
    m_writeIndex = 0;
    // Silence is no news: readers get false until samples come again.
    m_clearedAt = m_sequence;
}

quint64 VisualBuffer::sequence()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_sequence;
}

quint64 VisualBuffer::read(float *left, float *right, quint64 lastSequence, bool *fresh)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // The oldest sample sits at m_writeIndex. At index 100 the slots 100 to 511 are copied first
    // (tail 412), then slots 0 to 99 behind them.
    const int tail = Size - m_writeIndex;
    if (left) {
        std::memcpy(left, m_left + m_writeIndex, tail * sizeof(float));
        std::memcpy(left + tail, m_left, m_writeIndex * sizeof(float));
    }
    if (right) {
        std::memcpy(right, m_right + m_writeIndex, tail * sizeof(float));
        std::memcpy(right + tail, m_right, m_writeIndex * sizeof(float));
    }
    if (fresh)
        *fresh = m_sequence != lastSequence && m_sequence != m_clearedAt;
    return m_sequence;
}

void VisualBuffer::setOutputRunning(bool running)
{
    if (running == m_outputRunning)
        return;
    // Stored before the listener runs, so a display that asks isOutputRunning() from its start()
    // or stop() gets the new state.
    m_outputRunning = running;
    if (m_outputListener)
        m_outputListener(running);
}

bool VisualBuffer::isOutputRunning() const
{
    return m_outputRunning;
}

void VisualBuffer::setOutputListener(OutputListener listener)
{
    // Replaces the earlier listener and does not call the new one; the current state has to be
    // asked for with isOutputRunning().
    m_outputListener = listener;
}

#pragma once

#include <QtGlobal>

#include <mutex>

// The newest block of output samples, handed from the pipeline's streaming
// thread to the Visual widgets in the GUI thread.
//
// It also tells the displays when sound output begins and ends: they are
// widgets, so they live in a library of their own above the engine, and the
// engine reaches them only through the listener they install.
//
// Threading: addSamples() runs on a GStreamer streaming thread, read() and
// clear() on the GUI thread; m_mutex guards the samples and their sequence
// numbers. It is a standard mutex, not QMutex, so that the race checker sees
// it. The output state and its listener belong to the GUI thread. The
// sequence number tells a reader whether samples arrived since its last read.
class VisualBuffer
{
public:
    enum { Size = 512 };
    using OutputListener = void (*)(bool running);

    static VisualBuffer *instance();

    // Interleaved float samples (-1..1); channels 1 or more. Only the first two
    // channels are kept; mono feeds both sides.
    void addSamples(const float *interleaved, int frames, int channels);
    // Forgets everything: a new track starts from silence.
    void clear();

    // Copies the newest Size samples, oldest first, into left (and right when
    // not null). Returns the current sequence number; *fresh tells whether
    // samples were added since lastSequence and since the last clear().
    quint64 read(float *left, float *right, quint64 lastSequence, bool *fresh);
    // The sequence number now: a new reader starts from it, so that it waits
    // for samples that arrive after it came.
    quint64 sequence();

    // SoundCore calls it when output begins (true) and ends (false); the
    // listener hears each change once.
    void setOutputRunning(bool running);
    bool isOutputRunning() const;
    void setOutputListener(OutputListener listener);

private:
    VisualBuffer();

    std::mutex m_mutex;
    float m_left[Size];
    float m_right[Size];
    int m_writeIndex = 0;   // next slot to write; also the oldest sample
    quint64 m_sequence = 0;
    quint64 m_clearedAt = 0;    // sequence number at the last clear()
    bool m_outputRunning = false;
    OutputListener m_outputListener = nullptr;
};

// Data races planted on purpose, one per test function, each of a kind that
// the race checker's suppressions or options could hide. CTest runs every
// function as a test of its own and passes it only when ThreadSanitizer
// reports the race with a frame of this file's own code (the names marked
// below), so `make tsan` fails as soon as any of these kinds goes unseen.
//
// The races are real by the language's rules: nothing orders the two
// threads' accesses. None of them touches freed memory, also in a run where
// nothing is reported: the lists have their room reserved, so they never
// move, and the cast object is deleted only once a relaxed atomic flag says
// the casts are done (a relaxed flag orders no other memory, so the checker
// must still report the race).
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gst/gst.h>

#include "castable.h"

namespace {

// A QThread running one function. QThread::wait() orders the thread's end
// through Qt's own lock, which the checker cannot see, so the thread ends
// with a release that finished() acquires: what the thread did is then
// ordered before what the test does next, and the only race left to report
// is the one planted.
class Worker
{
public:
    explicit Worker(std::function<void()> work)
        : m_thread(QThread::create([this, work] {
            work();
            m_done.store(true, std::memory_order_release);
        }))
    {
        m_thread->start();
    }

    bool finished() { return m_thread->wait(30000) && m_done.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_done{false};
    std::unique_ptr<QThread> m_thread;
};

// Spins until the flag is set. Relaxed on purpose: see the top of the file.
void waitFor(const std::atomic<bool> &flag)
{
    while (!flag.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
}

// The functions below are not inlined, so that the reports carry their names.

Q_NEVER_INLINE void writeShared(QList<int> *list, int value)
{
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < list->size(); ++i)
            (*list)[i] = value + round;
    }
}

Q_NEVER_INLINE void appendNumbers(QList<int> *list, int count)
{
    for (int i = 0; i < count; ++i)
        list->append(i);
}

Q_NEVER_INLINE qint64 sumNumbers(const QList<int> *list)
{
    qint64 sum = 0;
    for (int i = 0; i < list->size(); ++i)
        sum += list->at(i);
    return sum;
}

Q_NEVER_INLINE void appendMany(QList<int> *list, int count, const std::atomic<int> *go)
{
    // Both threads begin together, so that their appends overlap.
    while (go->load(std::memory_order_acquire) == 0)
        QThread::yieldCurrentThread();
    for (int i = 0; i < count; ++i)
        list->append(i);
}

Q_NEVER_INLINE void copyBlock(float *target, const float *source, size_t count)
{
    std::memcpy(target, source, count * sizeof(float));
}

Q_NEVER_INLINE float sumBlock(const float *block, size_t count)
{
    float sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += block[i];
    return sum;
}

// Runs on the pipeline's streaming thread, as the engine's sample tap does.
GstPadProbeReturn countBuffer(GstPad *, GstPadProbeInfo *, gpointer counter)
{
    ++*static_cast<quint64 *>(counter);
    return GST_PAD_PROBE_OK;
}

Q_NEVER_INLINE quint64 readCount(const quint64 *counter)
{
    return *counter;
}

Q_NEVER_INLINE int castRepeatedly(QObject *object)
{
    int found = 0;
    for (int i = 0; i < 100; ++i)
        found += qobject_cast<Castable *>(object) ? 1 : 0;
    return found;
}

Q_NEVER_INLINE void deleteCastable(QObject *object)
{
    delete object;
}

} // namespace

class tst_PlantedRace : public QObject
{
    Q_OBJECT
private slots:
    void elementsWrittenByTwoThreads();
    void listAppendedWhileRead();
    void listAppendedByTwoThreads();
    void bufferCopiedWhileRead();
    void callbackOnStreamingThread();
    void objectCastWhileDeleted();
};

// Two QThreads write the elements of one list. The list is sized first and
// neither thread changes its size.
void tst_PlantedRace::elementsWrittenByTwoThreads()
{
    QList<int> shared;
    for (int i = 0; i < 64; ++i)
        shared.append(0);
    Worker first([&shared] { writeShared(&shared, 1); });
    Worker second([&shared] { writeShared(&shared, 1000); });
    QVERIFY(first.finished());
    QVERIFY(second.finished());
    QCOMPARE(shared.size(), 64);
}

// One thread appends while another reads the list. The room is reserved up
// front, so the list never moves while it is read.
void tst_PlantedRace::listAppendedWhileRead()
{
    const int count = 20000;
    QList<int> shared;
    shared.reserve(count);
    std::atomic<bool> appended{false};
    Worker writer([&] {
        appendNumbers(&shared, count);
        appended.store(true, std::memory_order_relaxed);
    });
    Worker reader([&] {
        volatile qint64 sink = 0;
        do
            sink = sumNumbers(&shared);
        while (!appended.load(std::memory_order_relaxed));
        Q_UNUSED(sink)
    });
    QVERIFY(writer.finished());
    QVERIFY(reader.finished());
}

// Two threads append to one list. Their appends clash only when both take the
// same free slot, so rounds are repeated until the checker reports (and
// stops the program) or the time is up. The room for both is reserved, so the
// list never moves.
void tst_PlantedRace::listAppendedByTwoThreads()
{
    const int count = 50000;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QList<int> shared;
        shared.reserve(2 * count);
        std::atomic<int> go{0};
        Worker first([&] { appendMany(&shared, count, &go); });
        Worker second([&] { appendMany(&shared, count, &go); });
        go.store(1, std::memory_order_release);
        QVERIFY(first.finished());
        QVERIFY(second.finished());
        QVERIFY(shared.size() <= 2 * count);
    }
    QFAIL("ThreadSanitizer reported no clash of the two appending threads");
}

// One thread copies blocks of samples into a buffer that another thread reads,
// as a display's sample buffer would be fed with no lock.
void tst_PlantedRace::bufferCopiedWhileRead()
{
    const size_t size = 512;
    std::vector<float> shared(size, 0.0f);
    std::vector<float> block(size, 0.5f);
    std::atomic<bool> copied{false};
    Worker writer([&] {
        for (int round = 0; round < 100; ++round)
            copyBlock(shared.data(), block.data(), size);
        copied.store(true, std::memory_order_relaxed);
    });
    Worker reader([&] {
        volatile float sink = 0;
        do
            sink = sumBlock(shared.data(), size);
        while (!copied.load(std::memory_order_relaxed));
        Q_UNUSED(sink)
    });
    QVERIFY(writer.finished());
    QVERIFY(reader.finished());
}

// A pad probe of ours counts buffers on GStreamer's streaming thread while
// this thread reads the count; GStreamer's own locks are no lock of ours.
void tst_PlantedRace::callbackOnStreamingThread()
{
    gst_init(nullptr, nullptr);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch("audiotestsrc num-buffers=200 ! fakesink name=sink", &error);
    QVERIFY2(pipeline && !error, error ? error->message : "no pipeline");
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    quint64 counted = 0;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, &counted, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);

    QCOMPARE(gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE, false);
    GstBus *bus = gst_element_get_bus(pipeline);
    quint64 seen = 0;
    GstMessage *end = nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!end && clock.elapsed() < 30000) {
        seen = readCount(&counted);
        end = gst_bus_timed_pop_filtered(bus, 10 * GST_MSECOND,
                                         GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    }
    seen = readCount(&counted);
    const bool endOfStream = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    QVERIFY(endOfStream);
    QVERIFY(seen > 0);
}

// A worker casts an object that this thread then deletes, with nothing but a
// relaxed flag between the two.
void tst_PlantedRace::objectCastWhileDeleted()
{
    QObject *object = new Castable;
    std::atomic<bool> cast{false};
    Worker worker([&] {
        volatile int sink = castRepeatedly(object);
        Q_UNUSED(sink)
        cast.store(true, std::memory_order_relaxed);
    });
    waitFor(cast);
    deleteCastable(object);
    QVERIFY(worker.finished());
}

QTEST_GUILESS_MAIN(tst_PlantedRace)
#include "tst_plantedrace.moc"

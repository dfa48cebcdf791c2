#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "eqsettings.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
class StreamFeed;

// One GStreamer playbin for one track, with the engine's output chain as its
// audio sink:
//   audioconvert ! F32 ! equaliser ! volume (preamp x volume) ! [sample tap]
//   ! audioconvert ! audioresample ! <output>
// The tap hands the samples to the Visual widgets. PlaybinSetup keeps
// playbin to sound only.
//
// Threading: made, driven and destroyed in the GUI thread, but for its state
// changes (start, play, pause), which run in order on a thread of their own,
// and the stopping, which the reaper finishes when the output does not let
// go in time (see shutdown()); the reaper waits for a state change under
// way. GStreamer's
// threads reach it only through the bus sync handler, which takes a
// reference on each message it relays and posts it to this object's thread;
// shutdown() and abandon() cut that relay under the streaming lock, and
// events still queued for the object are discarded with it, so a replaced
// pipeline never reports anything. The sample tap runs on the streaming
// thread and touches only VisualBuffer and the atomic counter it shares
// with this object, which it counts under the streaming lock.
class PlaybackPipeline : public QObject
{
    Q_OBJECT
public:
    explicit PlaybackPipeline(QObject *parent = nullptr);
    ~PlaybackPipeline() override;

    // Builds the pipeline for a URI ("file:///...", or "appsrc://" with a
    // feed). False when the output described by outputDescription cannot be
    // made; *error then says why.
    bool build(const QString &uri, const QString &outputDescription,
               const std::shared_ptr<StreamFeed> &feed, QString *error);

    // Target states, reached on a thread of their own; the answers arrive as
    // signals. False only for a pipeline that is not there.
    bool pause();
    bool play();
    // Cuts the message relay and stops the pipeline, waiting a bounded while
    // for it (an output whose sound server hangs may not stop at all until
    // the server comes back); a pipeline not stopped by then goes on stopping
    // on a thread of its own (PipelineReaper). Idempotent; the destructor
    // calls it.
    void shutdown();
    // Cuts the message relay at once and leaves the stopping to a thread of
    // its own (PipelineReaper): for a pipeline whose start never finished,
    // whose streaming thread may take its time to give up. Afterwards the
    // object is as after shutdown().
    void abandon();

    // Queued behind the state changes asked for before; false without a
    // pipeline to seek.
    bool seek(qint64 ms);
    qint64 position() const;  // ms, -1 when unknown
    qint64 duration() const;  // ms, 0 when unknown
    // Whether a fresh output of this description opens and tells its formats
    // within waitMs: one whose sound server hangs does not. Asked when a start takes too long,
    // to tell a stuck output from a stuck reader or decoder; the output is
    // opened and closed on the reaper's thread.
    static bool outputOpens(const QString &outputDescription, int waitMs);

    // Linear factor applied to the samples (1.0 unchanged).
    void setGain(double linear);
    // Band gains in the program's units (-20..20), mapped onto the element.
    void setEqualizer(const EqSettings &settings);

    // dB that the element gets for a band gain in the program's units:
    // -20..20 maps linearly onto -12..12 dB, the part of the element's range
    // (-24..12 dB) that is symmetric around flat.
    static double bandGainDb(double programValue);
    // Linear factor for a preamp in the program's units (-12..12 dB).
    static double preampFactor(double programValue);

signals:
    void prerolled();        // async state change done (after start and after each seek)
    void playing();          // the pipeline itself reached PLAYING
    void endOfStream();
    void durationChanged();
    void streamStarved();    // the stream feed ran out of bytes
    void errorOccurred(bool outputFault, const QString &message);

private:
    void handleMessage(GstMessage *message);
    bool isFromOutput(GstMessage *message) const;
    // The output is an automatic sink that found no device and plays into
    // a fake sink instead.
    bool outputFellBack() const;
    // Reports an output that fell back as a fault; false when it did not.
    bool reportFallBack();
    // First step of shutdown() and abandon(); false when already done.
    bool cutRelay();
    bool changeState(int state);
    // Queues a state change, or a jump when seekMs is not negative; false
    // without a pipeline.
    bool queueStep(int state, qint64 seekMs);
    void reportRefusal();
    // What the reaper waits for before it stops the pipeline.
    std::function<void()> stateChangesOver();
    void schedulePauseCheck();
    void applyEqualizer();

    struct BusRelay;
    std::shared_ptr<BusRelay> m_relay;
    // State changes run on a thread of their own: an output waits in them
    // for its sound server (to open, to start, to pause), without bound when
    // the server hangs.
    struct StateWorker;
    std::shared_ptr<StateWorker> m_states;
    std::shared_ptr<StreamFeed> m_feed;
    GstElement *m_pipeline = nullptr;
    GstElement *m_equalizer = nullptr;
    GstElement *m_volume = nullptr;
    GstElement *m_output = nullptr;
    EqSettings m_eq;
    bool m_tenBands = true;
    bool m_shutDown = false;
    bool m_errorSent = false;
    bool m_outputWarned = false;
    bool m_playingRequested = false;
    // Buffers that passed the sample tap; counted on the streaming thread.
    using BufferCounter = std::atomic<quint64>;
    std::shared_ptr<BufferCounter> m_buffersOut = std::make_shared<BufferCounter>(0);
};

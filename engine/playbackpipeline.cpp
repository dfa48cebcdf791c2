#include "playbackpipeline.h"

#include <QMetaObject>
#include <QTimer>
#include <QtMath>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include "enginewarmup.h"
#include "pipelinereaper.h"
#include "playbinsetup.h"
#include "streamfeed.h"
#include "visualbuffer.h"

namespace {

// How long after a pause the output is checked for still taking buffers.
const int PauseCheckMs = 150;

// How long shutdown() waits for a pipeline to stop before it goes on and
// leaves the stopping to the reaper. Far more than a working output takes.
const int ShutdownWaitMs = 1000;

// One lock for all that GStreamer's threads reach of any pipeline: the bus
// relay and the sample tap's count. GStreamer hands work to its threads under
// locks of its own, which the race checker cannot see; a lock that is not part
// of a pipeline is one those threads can take before they read anything of
// it. The GUI thread takes it once a pipeline is built and again once its
// threads have stopped, so the checker sees a pipeline's life in order. A
// standard mutex rather than QMutex, for the same reason. It is held only for
// a few instructions, so pipelines hardly ever wait on each other.
std::mutex &streamingLock()
{
    static std::mutex lock;
    return lock;
}

// The reaper holds the feed until the pipeline has stopped. Only then may
// it go: the streaming threads last took the streaming lock, and taking it
// before the feed goes shows the race checker their work ordered before
// (GStreamer's own joins are invisible to it).
std::shared_ptr<void> heldUntilStopped(std::shared_ptr<StreamFeed> feed)
{
    if (!feed)
        return nullptr;
    return std::shared_ptr<void>(new std::shared_ptr<StreamFeed>(std::move(feed)), [](void *held) {
        { std::lock_guard<std::mutex> ordered(streamingLock()); }
        delete static_cast<std::shared_ptr<StreamFeed> *>(held);
    });
}

void onSourceSetup(GstElement *, GstElement *source, gpointer feed)
{
    if (feed && GST_IS_APP_SRC(source))
        static_cast<StreamFeed *>(feed)->attach(GST_APP_SRC(source));
}

GstPadProbeReturn tapSamples(GstPad *pad, GstPadProbeInfo *info, gpointer counter)
{
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    {
        std::lock_guard<std::mutex> locker(streamingLock());
        ++**static_cast<std::shared_ptr<std::atomic<quint64>> *>(counter);
    }
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return GST_PAD_PROBE_OK;
    GstAudioInfo audioInfo;
    const bool known = gst_audio_info_from_caps(&audioInfo, caps);
    gst_caps_unref(caps);
    if (!known || GST_AUDIO_INFO_FORMAT(&audioInfo) != GST_AUDIO_FORMAT_F32 || audioInfo.channels <= 0)
        return GST_PAD_PROBE_OK;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const int frames = int(map.size / (sizeof(float) * gsize(audioInfo.channels)));
        VisualBuffer::instance()->addSamples(reinterpret_cast<const float *>(map.data), frames,
                                             audioInfo.channels);
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

QString errorText(GError *error, const gchar *debug)
{
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (debug && *debug)
        text += QStringLiteral(" (") + QString::fromUtf8(debug) + QLatin1Char(')');
    return text;
}

} // namespace

struct PlaybackPipeline::BusRelay {
    PlaybackPipeline *target = nullptr;
    GstObject *pipeline = nullptr;   // compared only, never dereferenced

    // A sync handler that answers GST_BUS_DROP owns the message and must
    // unref it: the bus does not. Every message holds its source element,
    // so one kept would keep the whole pipeline, its bus and that bus's
    // socket pair after the track has ended.
    static GstBusSyncReply handle(GstBus *, GstMessage *message, gpointer data)
    {
        forward(message, data);
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    static void forward(GstMessage *message, gpointer data)
    {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_WARNING:
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_DURATION_CHANGED:
        case GST_MESSAGE_STATE_CHANGED:
        case GST_MESSAGE_APPLICATION:
            break;
        default:
            return;
        }
        std::lock_guard<std::mutex> locker(streamingLock());
        const BusRelay *relay = static_cast<std::shared_ptr<BusRelay> *>(data)->get();
        // Every element reports its own state changes; only the pipeline's
        // matter, and the rest would flood the GUI thread's queue.
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED && GST_MESSAGE_SRC(message) != relay->pipeline)
            return;
        if (relay->target) {
            PlaybackPipeline *target = relay->target;
            std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
            QMetaObject::invokeMethod(
                target,
                [target, held]() {
                    // Qt hands the call over under a lock of its own, which
                    // the race checker cannot see; taking the streaming lock
                    // orders what the streaming thread wrote before it
                    // posted the call (this call object among it).
                    { std::lock_guard<std::mutex> ordered(streamingLock()); }
                    target->handleMessage(held.get());
                },
                Qt::QueuedConnection);
        }
    }

    static void release(gpointer data)
    {
        std::lock_guard<std::mutex> locker(streamingLock());
        delete static_cast<std::shared_ptr<BusRelay> *>(data);
    }
};

struct PlaybackPipeline::StateWorker {
    // A state to reach, or (seekMs >= 0) a position to jump to.
    struct Step {
        GstState state;
        qint64 seekMs;
    };

    std::mutex mutex;
    std::condition_variable idle;
    bool cancelled = false;
    bool running = false;
    std::deque<Step> wanted;
    // Where the last seek asked for goes, until it has been done: the
    // pipeline still reports the old position meanwhile.
    std::atomic<qint64> seekTarget{-1};

    // Queues a step for the pipeline; a thread of its own takes it there.
    // Each one is reached in turn, none skipped: listeners rely on the
    // pipeline's report of every change (a pause and a resume each). Seeks
    // go the same way: a seek waits for the state change under way, which
    // an output whose sound server hangs holds for as long as it hangs.
    void request(GstElement *pipeline, Step step, const std::shared_ptr<StateWorker> &self)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            wanted.push_back(step);
            if (running)
                return;
            running = true;
        }
        gst_object_ref(pipeline);
        auto work = [pipeline, self]() {
            std::unique_lock<std::mutex> lock(self->mutex);
            while (!self->wanted.empty() && !self->cancelled) {
                const Step next = self->wanted.front();
                self->wanted.pop_front();
                lock.unlock();
                // A refusal goes by the bus, behind any error that says why.
                const char *refusal = nullptr;
                if (next.seekMs >= 0) {
                    if (!gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                                 next.seekMs * GST_MSECOND))
                        refusal = "sonvi-seek-refused";
                    qint64 done = next.seekMs;
                    self->seekTarget.compare_exchange_strong(done, -1);
                } else if (gst_element_set_state(pipeline, next.state) == GST_STATE_CHANGE_FAILURE) {
                    refusal = "sonvi-state-refused";
                }
                if (refusal)
                    gst_element_post_message(pipeline, gst_message_new_application(GST_OBJECT(pipeline),
                                                                                   gst_structure_new_empty(refusal)));
                lock.lock();
            }
            self->running = false;
            lock.unlock();
            self->idle.notify_all();
            gst_object_unref(pipeline);
        };
        try {
            std::thread(work).detach();
        } catch (const std::system_error &) {
            work();
        }
    }
    // Drops what has not begun; what has goes on, and wait() waits for it.
    void cancel()
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !running; });
    }
};

PlaybackPipeline::PlaybackPipeline(QObject *parent)
    : QObject(parent)
    , m_relay(std::make_shared<BusRelay>())
{
    m_relay->target = this;
}

PlaybackPipeline::~PlaybackPipeline()
{
    shutdown();
}

double PlaybackPipeline::bandGainDb(double programValue)
{
    const double clamped = qBound(-double(EqSettings::MaxBandGain), programValue, double(EqSettings::MaxBandGain));
    return clamped * 12.0 / EqSettings::MaxBandGain;
}

double PlaybackPipeline::preampFactor(double programValue)
{
    const double db = qBound(-double(EqSettings::MaxPreamp), programValue, double(EqSettings::MaxPreamp));
    return qPow(10.0, db / 20.0);
}

bool PlaybackPipeline::build(const QString &uri, const QString &outputDescription,
                             const std::shared_ptr<StreamFeed> &feed, QString *error)
{
    // Normally done ahead by the warm-up; otherwise done here, once.
    EngineWarmUp::waitUntilReady();
    m_feed = feed;

    if (outputDescription == QLatin1String("fakesink")) {
        // Tests and CI: no sound card, but the sink keeps real time so that
        // time, position and the end of a track behave as they do in use.
        m_output = gst_element_factory_make("fakesink", "output");
        if (m_output)
            g_object_set(m_output, "sync", TRUE, nullptr);
    } else {
        GError *parseError = nullptr;
        m_output = gst_parse_bin_from_description(outputDescription.toUtf8().constData(), TRUE, &parseError);
        if (parseError) {
            if (error)
                *error = QString::fromUtf8(parseError->message);
            g_error_free(parseError);
            if (m_output) {
                gst_object_unref(m_output);
                m_output = nullptr;
            }
        }
    }
    if (!m_output) {
        if (error && error->isEmpty())
            *error = QStringLiteral("cannot create the audio output \"%1\"").arg(outputDescription);
        return false;
    }

    GstElement *convertIn = gst_element_factory_make("audioconvert", nullptr);
    GstElement *format = gst_element_factory_make("capsfilter", nullptr);
    m_tenBands = m_eq.bands() == 10;
    m_equalizer = gst_element_factory_make(m_tenBands ? "equalizer-10bands" : "equalizer-nbands", "equalizer");
    m_volume = gst_element_factory_make("volume", "volume");
    GstElement *convertOut = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    m_pipeline = gst_element_factory_make("playbin", "player");
    if (!convertIn || !format || !m_equalizer || !m_volume || !convertOut || !resample || !m_pipeline) {
        for (GstElement *element : {convertIn, format, m_equalizer, m_volume, convertOut, resample, m_pipeline, m_output}) {
            if (element)
                gst_object_unref(element);
        }
        m_equalizer = m_volume = m_pipeline = m_output = nullptr;
        if (error)
            *error = QStringLiteral("a GStreamer element of the output chain is missing");
        return false;
    }
    if (!m_tenBands)
        g_object_set(m_equalizer, "num-bands", m_eq.bands(), nullptr);

    GstCaps *caps = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved");
    g_object_set(format, "caps", caps, nullptr);
    gst_caps_unref(caps);

    GstElement *sinkBin = gst_bin_new("output-chain");
    gst_bin_add_many(GST_BIN(sinkBin), convertIn, format, m_equalizer, m_volume, convertOut, resample,
                     m_output, nullptr);
    gst_element_link_many(convertIn, format, m_equalizer, m_volume, convertOut, resample, m_output, nullptr);
    GstPad *inPad = gst_element_get_static_pad(convertIn, "sink");
    gst_element_add_pad(sinkBin, gst_ghost_pad_new("sink", inPad));
    gst_object_unref(inPad);

    // The probe keeps the counter for as long as the pad lives, which may be
    // longer than this object when the pipeline is abandoned.
    GstPad *tapPad = gst_element_get_static_pad(m_volume, "src");
    gst_pad_add_probe(tapPad, GST_PAD_PROBE_TYPE_BUFFER, tapSamples, new std::shared_ptr<BufferCounter>(m_buffersOut),
                      [](gpointer counter) { delete static_cast<std::shared_ptr<BufferCounter> *>(counter); });
    gst_object_unref(tapPad);

    g_object_set(m_pipeline, "uri", uri.toUtf8().constData(), "audio-sink", sinkBin, nullptr);
    PlaybinSetup::audioOnly(m_pipeline);
    if (m_feed)
        g_signal_connect(m_pipeline, "source-setup", G_CALLBACK(onSourceSetup), m_feed.get());

    std::shared_ptr<BusRelay> *relayData = nullptr;
    {
        std::lock_guard<std::mutex> locker(streamingLock());
        m_relay->pipeline = GST_OBJECT(m_pipeline);
        relayData = new std::shared_ptr<BusRelay>(m_relay);
    }
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &BusRelay::handle, relayData, &BusRelay::release);
    gst_object_unref(bus);

    applyEqualizer();
    return true;
}

bool PlaybackPipeline::pause()
{
    const bool wasPlaying = m_playingRequested;
    m_playingRequested = false;
    if (!changeState(GST_STATE_PAUSED))
        return false;
    if (wasPlaying)
        schedulePauseCheck();
    return true;
}

bool PlaybackPipeline::play()
{
    m_playingRequested = true;
    return changeState(GST_STATE_PLAYING);
}

void PlaybackPipeline::schedulePauseCheck()
{
    const quint64 buffersAtPause = m_buffersOut->load();
    QTimer::singleShot(PauseCheckMs, this, [this, buffersAtPause]() {
        if (m_shutDown || m_playingRequested)
            return;
        // A paused sink takes one buffer to preroll on and then blocks.
        if (m_buffersOut->load() - buffersAtPause < 3)
            return;
        // GStreamer's base sink misses a pause that arrives before its
        // streaming thread has left the preroll wait: it reports PAUSED and
        // goes on rendering in real time. One more round through PLAYING
        // makes it preroll properly.
        // Queued behind the changes asked for before, as every change is:
        // the pause may still be on its way on a busy machine.
        qWarning("PlaybackPipeline: the output ignored a pause; pausing again");
        changeState(GST_STATE_PLAYING);
        changeState(GST_STATE_PAUSED);
        schedulePauseCheck();
    });
}

bool PlaybackPipeline::changeState(int state)
{
    return queueStep(state, -1);
}

bool PlaybackPipeline::queueStep(int state, qint64 seekMs)
{
    if (!m_pipeline || m_shutDown)
        return false;
    if (!m_states)
        m_states = std::make_shared<StateWorker>();
    // Before the step is queued: the worker clears it once the seek is made.
    if (seekMs >= 0)
        m_states->seekTarget = seekMs;
    m_states->request(m_pipeline, {GstState(state), seekMs}, m_states);
    return true;
}

void PlaybackPipeline::reportRefusal()
{
    // Elements normally post an error that says why; it is already queued and
    // wins. This one only covers a refusal that nobody explained.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (m_shutDown || m_errorSent)
                return;
            m_errorSent = true;
            emit errorOccurred(false, QStringLiteral("the pipeline refused to start"));
        },
        Qt::QueuedConnection);
}

void PlaybackPipeline::shutdown()
{
    if (!cutRelay())
        return;
    // Stopping waits for the output to let go, and an output whose sound
    // server hangs (stopped, or gone without the socket closing) holds that
    // wait for as long as the server does: the GUI thread waits only a
    // while and leaves the rest to the reaper.
    PipelineReaper::stop(m_pipeline, heldUntilStopped(std::move(m_feed)), ShutdownWaitMs, stateChangesOver());
    m_pipeline = nullptr;
}

void PlaybackPipeline::abandon()
{
    if (!cutRelay())
        return;
    PipelineReaper::dispose(m_pipeline, heldUntilStopped(std::move(m_feed)), stateChangesOver());
    m_pipeline = nullptr;
}

std::function<void()> PlaybackPipeline::stateChangesOver()
{
    if (!m_states)
        return {};
    // A change not yet begun is dropped; one under way must end before the
    // pipeline stops, or it would start the stopped pipeline again.
    m_states->cancel();
    return [states = std::move(m_states)] { states->wait(); };
}

bool PlaybackPipeline::cutRelay()
{
    if (m_shutDown)
        return false;
    m_shutDown = true;
    {
        std::lock_guard<std::mutex> locker(streamingLock());
        m_relay->target = nullptr;
    }
    // Owned by the pipeline, gone with it.
    m_equalizer = m_volume = m_output = nullptr;
    return true;
}

bool PlaybackPipeline::outputOpens(const QString &outputDescription, int waitMs)
{
    GError *parseError = nullptr;
    GstElement *output = gst_parse_bin_from_description(outputDescription.toUtf8().constData(), TRUE, &parseError);
    if (parseError) {
        g_error_free(parseError);
        if (output)
            gst_object_unref(output);
        return false;
    }
    if (!output)
        return false;
    GstElement *probe = gst_pipeline_new("output-probe");
    gst_bin_add(GST_BIN(probe), output);
    // READY opens the device and the formats it takes are asked of the
    // sound server: either waits for a server that hangs (an output that
    // shares an open connection only waits in the second). The reaper then
    // closes and frees it, whenever that may be.
    return PipelineReaper::stop(probe, nullptr, waitMs, [probe, output] {
        if (gst_element_set_state(probe, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
            return;
        if (GstPad *pad = gst_element_get_static_pad(output, "sink")) {
            if (GstCaps *caps = gst_pad_query_caps(pad, nullptr))
                gst_caps_unref(caps);
            gst_object_unref(pad);
        }
    });
}

bool PlaybackPipeline::seek(qint64 ms)
{
    // A seek takes the pipeline's state lock, which a state change holds
    // until the output answers: it waits for that on the changes' thread,
    // never on the window's.
    return queueStep(GST_STATE_VOID_PENDING, qMax<qint64>(0, ms));
}

qint64 PlaybackPipeline::position() const
{
    gint64 position = 0;
    if (!m_pipeline || m_shutDown)
        return -1;
    if (m_states) {
        const qint64 target = m_states->seekTarget;
        if (target >= 0)
            return target;
    }
    if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position))
        return -1;
    return position / GST_MSECOND;
}

qint64 PlaybackPipeline::duration() const
{
    gint64 duration = 0;
    if (!m_pipeline || m_shutDown || !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration)
        || duration <= 0)
        return 0;
    return duration / GST_MSECOND;
}

void PlaybackPipeline::setGain(double linear)
{
    if (m_volume)
        g_object_set(m_volume, "volume", qBound(0.0, linear, 10.0), nullptr);
}

void PlaybackPipeline::setEqualizer(const EqSettings &settings)
{
    m_eq = settings;
    applyEqualizer();
}

void PlaybackPipeline::applyEqualizer()
{
    if (!m_equalizer)
        return;
    if (m_tenBands) {
        for (int band = 0; band < 10; ++band) {
            const double db = m_eq.isEnabled() ? bandGainDb(m_eq.gain(band)) : 0.0;
            const QByteArray name = "band" + QByteArray::number(band);
            g_object_set(m_equalizer, name.constData(), db, nullptr);
        }
        return;
    }
    guint count = 0;
    g_object_get(m_equalizer, "num-bands", &count, nullptr);
    if (int(count) != m_eq.bands()) {
        g_object_set(m_equalizer, "num-bands", m_eq.bands(), nullptr);
        count = guint(m_eq.bands());
    }
    for (guint band = 0; band < count; ++band) {
        GObject *child = gst_child_proxy_get_child_by_index(GST_CHILD_PROXY(m_equalizer), band);
        if (!child)
            continue;
        const double db = m_eq.isEnabled() ? bandGainDb(m_eq.gain(int(band))) : 0.0;
        g_object_set(child, "gain", db, nullptr);
        g_object_unref(child);
    }
}

bool PlaybackPipeline::isFromOutput(GstMessage *message) const
{
    GstObject *source = GST_MESSAGE_SRC(message);
    if (!source || !m_output)
        return false;
    return source == GST_OBJECT(m_output) || gst_object_has_as_ancestor(source, GST_OBJECT(m_output));
}

bool PlaybackPipeline::outputFellBack() const
{
    if (!m_output || !GST_IS_BIN(m_output))
        return false;
    // The stand-in the automatic sink plugs: a fake sink inside an
    // autoaudiosink (a fake sink asked for on purpose is the output itself).
    bool fellBack = false;
    GstIterator *elements = gst_bin_iterate_recurse(GST_BIN(m_output));
    GValue item = G_VALUE_INIT;
    while (!fellBack && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *factory = gst_element_get_factory(element);
        GstObject *parent = gst_object_get_parent(GST_OBJECT(element));
        if (factory && parent && GST_IS_ELEMENT(parent)) {
            GstElementFactory *parentFactory = gst_element_get_factory(GST_ELEMENT(parent));
            fellBack = qstrcmp(GST_OBJECT_NAME(factory), "fakesink") == 0 && parentFactory
                && qstrcmp(GST_OBJECT_NAME(parentFactory), "autoaudiosink") == 0;
        }
        if (parent)
            gst_object_unref(parent);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return fellBack;
}

bool PlaybackPipeline::reportFallBack()
{
    if (m_errorSent || !outputFellBack())
        return false;
    m_errorSent = true;
    emit errorOccurred(true, QStringLiteral("no audio output could be opened"));
    return true;
}

void PlaybackPipeline::handleMessage(GstMessage *message)
{
    if (m_shutDown)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        if (m_errorSent)
            return;
        m_errorSent = true;
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = errorText(error, debug);
        const bool outputFault = isFromOutput(message);
        if (error)
            g_error_free(error);
        g_free(debug);
        emit errorOccurred(outputFault, text);
        return;
    }
    case GST_MESSAGE_WARNING:
        // An automatic output that finds no device that opens only warns
        // and plays into a fake sink: the track would run on in silence.
        // The warning may come before the stand-in is in place (the state
        // change that plugs it runs on a thread of its own); the preroll
        // looks again.
        if (m_errorSent || !isFromOutput(message))
            return;
        m_outputWarned = true;
        reportFallBack();
        return;
    case GST_MESSAGE_EOS:
        emit endOfStream();
        return;
    case GST_MESSAGE_ASYNC_DONE:
        if (m_outputWarned && reportFallBack())
            return;
        emit prerolled();
        return;
    case GST_MESSAGE_DURATION_CHANGED:
        emit durationChanged();
        return;
    case GST_MESSAGE_STATE_CHANGED: {
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline))
            return;
        GstState oldState, newState, pending;
        gst_message_parse_state_changed(message, &oldState, &newState, &pending);
        if (newState == GST_STATE_PLAYING)
            emit playing();
        return;
    }
    case GST_MESSAGE_APPLICATION: {
        const GstStructure *info = gst_message_get_structure(message);
        if (info && gst_structure_has_name(info, "sonvi-stream-starved"))
            emit streamStarved();
        else if (info && gst_structure_has_name(info, "sonvi-state-refused"))
            reportRefusal();
        else if (info && gst_structure_has_name(info, "sonvi-seek-refused"))
            // Still prerolled where it was: whoever waits for the seek's
            // preroll goes on from there.
            emit prerolled();
        return;
    }
    default:
        return;
    }
}

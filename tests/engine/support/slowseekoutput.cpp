#include "slowseekoutput.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

namespace {

struct Gate {
    std::mutex mutex;
    std::condition_variable released;
    bool armed = false;        // hold the first buffer after the next flush
    bool flushed = false;      // a flush came since arming
    bool holding = false;
    bool unlocked = false;     // the sink is flushing or stopping: give the buffer back
    int queries = 0;
    bool playArmed = false;    // hold the next change from paused to playing
    bool holdingPlay = false;
    int queriesWhilePlayHeld = 0;
};

Gate &gate()
{
    static auto *shared = new Gate;
    return *shared;
}

struct SlowSeekSink {
    GstBaseSink parent;
};

struct SlowSeekSinkClass {
    GstBaseSinkClass parent;
};

// Set when the type is first used, read on GStreamer's threads, which may
// have been started before: GLib's type lock, which orders the two, is one
// the race checker cannot see.
std::atomic<GstBaseSinkClass *> parentClass{nullptr};

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                                            GST_STATIC_CAPS("audio/x-raw"));

gboolean onEvent(GstBaseSink *sink, GstEvent *event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        std::lock_guard<std::mutex> lock(gate().mutex);
        if (gate().armed)
            gate().flushed = true;
    }
    return parentClass.load()->event(sink, event);
}

// Called with the sink's preroll lock held, on the streaming thread; the
// sink's unlock() wakes it for a flush or a stop.
GstFlowReturn onPreroll(GstBaseSink *, GstBuffer *)
{
    Gate &shared = gate();
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (!shared.armed || !shared.flushed)
        return GST_FLOW_OK;
    shared.armed = false;
    shared.holding = true;
    shared.released.wait(lock, [&shared] { return !shared.holding || shared.unlocked; });
    const bool flushing = shared.holding;
    shared.holding = false;
    return flushing ? GST_FLOW_FLUSHING : GST_FLOW_OK;
}

gboolean onUnlock(GstBaseSink *)
{
    Gate &shared = gate();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.unlocked = true;
    }
    shared.released.notify_all();
    return TRUE;
}

gboolean onUnlockStop(GstBaseSink *)
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().unlocked = false;
    return TRUE;
}

// The pipeline asks its sinks for the position as an element query.
gboolean onElementQuery(GstElement *element, GstQuery *query)
{
    if (GST_QUERY_TYPE(query) == GST_QUERY_POSITION) {
        std::lock_guard<std::mutex> lock(gate().mutex);
        if (gate().holding)
            ++gate().queries;
        if (gate().holdingPlay)
            ++gate().queriesWhilePlayHeld;
    }
    return GST_ELEMENT_CLASS(parentClass.load())->query(element, query);
}

// The pipeline goes back to playing on a thread of its own once a seek has
// prerolled, with its state lock held; the sink, still paused, answers for
// the position at the landing meanwhile. Held here before the change is
// made, so that nothing of the sink is locked.
GstStateChangeReturn onChangeState(GstElement *element, GstStateChange transition)
{
    if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING) {
        Gate &shared = gate();
        std::unique_lock<std::mutex> lock(shared.mutex);
        if (shared.playArmed) {
            shared.playArmed = false;
            shared.holdingPlay = true;
            shared.released.wait(lock, [&shared] { return !shared.holdingPlay; });
        }
    }
    return GST_ELEMENT_CLASS(parentClass.load())->change_state(element, transition);
}

void classInit(gpointer klass, gpointer)
{
    auto *elementClass = static_cast<GstElementClass *>(klass);
    auto *sinkClass = static_cast<GstBaseSinkClass *>(klass);
    parentClass = static_cast<GstBaseSinkClass *>(g_type_class_peek_parent(klass));
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_set_static_metadata(elementClass, "Slow-seeking test output", "Sink/Audio",
                                          "An audio output whose seeks preroll when the test says",
                                          "sonviplayer tests");
    sinkClass->event = onEvent;
    sinkClass->preroll = onPreroll;
    sinkClass->unlock = onUnlock;
    sinkClass->unlock_stop = onUnlockStop;
    elementClass->query = onElementQuery;
    elementClass->change_state = onChangeState;
}

void instanceInit(GTypeInstance *instance, gpointer)
{
    // Real time, as a sound card takes the samples.
    gst_base_sink_set_sync(reinterpret_cast<GstBaseSink *>(instance), TRUE);
}

GType slowSeekSinkType()
{
    static const GType type = g_type_register_static_simple(
        gst_base_sink_get_type(), "SonviTestSlowSeekSink", sizeof(SlowSeekSinkClass), classInit,
        sizeof(SlowSeekSink), instanceInit, GTypeFlags(0));
    return type;
}

} // namespace

const char *SlowSeekOutput::elementName()
{
    static const bool registered = [] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        return gst_element_register(nullptr, "sonvitestslowseeksink", GST_RANK_NONE, slowSeekSinkType()) != FALSE;
    }();
    return registered ? "sonvitestslowseeksink" : "";
}

void SlowSeekOutput::holdNextSeek()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().armed = true;
    gate().flushed = false;
    gate().queries = 0;
}

void SlowSeekOutput::holdNextPlay()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().playArmed = true;
    gate().queriesWhilePlayHeld = 0;
}

bool SlowSeekOutput::isHoldingPlay()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().holdingPlay;
}

int SlowSeekOutput::positionQueriesWhilePlayHeld()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().queriesWhilePlayHeld;
}

bool SlowSeekOutput::isHolding()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().holding;
}

int SlowSeekOutput::positionQueriesWhileHolding()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().queries;
}

void SlowSeekOutput::releaseSeek()
{
    Gate &shared = gate();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.armed = false;
        shared.holding = false;
    }
    shared.released.notify_all();
}

void SlowSeekOutput::release()
{
    Gate &shared = gate();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.armed = false;
        shared.holding = false;
        shared.playArmed = false;
        shared.holdingPlay = false;
    }
    shared.released.notify_all();
}

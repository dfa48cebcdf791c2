/*
 * Registers a GStreamer audio sink whose state changes can be made to block on demand. GStreamer
 * calls changeState(), which waits on one process-wide gate and then hands the transition to the
 * base sink. The FrozenOutput functions set and read that same gate under its mutex, so a freeze
 * applies to every instance of the element at once.
 */
#include "frozenoutput.h"

#include <condition_variable>
#include <mutex>

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

namespace {

// The mutex guards both frozen and held. The count only grows: neither a thaw nor a new freeze
// resets it, so a test compares it with an earlier reading.
struct Gate {
    std::mutex mutex;
    std::condition_variable thawed;
    bool frozen = false;
    int held = 0;
};

Gate &gate()
{
    // Allocated once and never deleted, so a GStreamer thread still waiting at process exit does
    // not find its mutex destroyed.
    static auto *shared = new Gate;
    return *shared;
}

// The parent has to be the first member, since GObject casts between the two pointers.
struct FrozenSink {
    GstBaseSink parent;
};

struct FrozenSinkClass {
    GstBaseSinkClass parent;
};

GstElementClass *parentClass = nullptr;

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                                            GST_STATIC_CAPS("audio/x-raw"));

GstStateChangeReturn changeState(GstElement *element, GstStateChange transition)
{
    {
        // The inner block drops the lock before the base class runs; otherwise freeze() and the
        // queries would block for as long as that transition takes.
        Gate &shared = gate();
        std::unique_lock<std::mutex> lock(shared.mutex);
        if (shared.frozen) {
            // Counted before the wait, so heldStateChanges() shows a change that is still stuck.
            ++shared.held;
            shared.thawed.wait(lock, [&shared] { return !shared.frozen; });
        }
    }
    return parentClass->change_state(element, transition);
}

void classInit(gpointer klass, gpointer)
{
    auto *elementClass = static_cast<GstElementClass *>(klass);
    // Kept so that changeState() can chain up after the override below replaces the inherited
    // pointer.
    parentClass = static_cast<GstElementClass *>(g_type_class_peek_parent(klass));
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_set_static_metadata(elementClass, "Frozen test output", "Sink/Audio",
                                          "An audio output that can be frozen", "sonviplayer tests");
    elementClass->change_state = changeState;
}

void instanceInit(GTypeInstance *instance, gpointer)
{
    // Real time, as a sound card takes the samples.
    gst_base_sink_set_sync(reinterpret_cast<GstBaseSink *>(instance), TRUE);
}

GType frozenSinkType()
{
    static const GType type = g_type_register_static_simple(
        gst_base_sink_get_type(), "SonviTestFrozenSink", sizeof(FrozenSinkClass), classInit,
        sizeof(FrozenSink), instanceInit, GTypeFlags(0));
    return type;
}

} // namespace

const char *FrozenOutput::elementName()
{
    static const bool registered = [] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        return gst_element_register(nullptr, "sonvitestfrozensink", GST_RANK_NONE, frozenSinkType()) != FALSE;
    }();
    return registered ? "sonvitestfrozensink" : "";
}

void FrozenOutput::freeze()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().frozen = true;
}

void FrozenOutput::thaw()
{
    Gate &shared = gate();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.frozen = false;
    }
    shared.thawed.notify_all();
}

bool FrozenOutput::isFrozen()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().frozen;
}

int FrozenOutput::heldStateChanges()
{
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().held;
}

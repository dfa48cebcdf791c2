#include "enginewarmup.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <gst/gst.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "playbinsetup.h"
#include "qmmpsettings.h"

namespace {

enum class Phase { NotStarted, Expected, Running, Done };

// Never destroyed: the worker may still be at work when the process ends.
struct WarmUpState {
    std::mutex mutex;
    std::condition_variable done;
    Phase phase = Phase::NotStarted;
};

WarmUpState &state()
{
    static auto *shared = new WarmUpState;
    return *shared;
}

// The playback chain PlaybackPipeline builds, by element name, with what
// playbin makes inside it for a file or a stream, and what it plays the
// service's tracks with (MP3, most with an ID3 tag ahead).
const char *const chainElements[] = {
    "playbin", "uridecodebin", "filesrc", "appsrc", "decodebin", "typefind", "multiqueue", "playsink",
    "streamsynchronizer", "concat", "audioconvert", "capsfilter", "equalizer-10bands",
    "volume", "audioresample", "fakesink", "id3demux", "mpegaudioparse", "mpg123audiodec",
};

// The type finders' plug-in, which typefind loads at its first look at a
// file.
void loadTypeFinders()
{
    GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), "typefindfunctions");
    if (!plugin)
        return;
    if (GstPlugin *loaded = gst_plugin_load(plugin))
        gst_object_unref(loaded);
    gst_object_unref(plugin);
}

void loadPlugin(GstPluginFeature *feature)
{
    if (GstPluginFeature *loaded = gst_plugin_feature_load(feature))
        gst_object_unref(loaded);
}

// Loads the factory's plug-in and makes one element of it, which also sets
// up the element's class; it is never started.
void loadFactory(GstElementFactory *factory)
{
    if (GstElement *element = gst_element_factory_create(factory, nullptr))
        gst_object_unref(gst_object_ref_sink(element));
}

void loadByName(const char *name)
{
    if (GstElementFactory *factory = gst_element_factory_find(name)) {
        loadFactory(factory);
        gst_object_unref(factory);
    }
}

// The output's plug-ins: those of the configured description (its elements
// are made but never started, so no device is opened), and for the
// desktop's automatic choice the plug-in of the audio sink it tries first.
void loadOutput()
{
    const QByteArray description = QmmpSettings::outputDescription().toUtf8();
    GError *error = nullptr;
    GstElement *output = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (error)
        g_error_free(error);
    if (output)
        gst_object_unref(gst_object_ref_sink(output));
    if (!description.contains("autoaudiosink"))
        return;
    GList *sinks = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    sinks = g_list_sort(sinks, gst_plugin_feature_rank_compare_func);
    if (sinks)
        loadPlugin(GST_PLUGIN_FEATURE(sinks->data));
    gst_plugin_feature_list_free(sinks);
}

// Other decoders are left to the first play that needs them: libav's, for
// one, would add some 37 MB to a run that plays no file of its kinds.
void bringUp()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    PlaybinSetup::preferDecoders();
    for (const char *name : chainElements)
        loadByName(name);
    loadTypeFinders();
    loadOutput();
}

void finish()
{
    WarmUpState &shared = state();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.phase = Phase::Done;
    }
    shared.done.notify_all();
    emit EngineWarmUp::instance()->ready();
}

} // namespace

EngineWarmUp *EngineWarmUp::instance()
{
    // Never destroyed, for the same reason as the state.
    static auto *object = new EngineWarmUp;
    return object;
}

void EngineWarmUp::expect()
{
    instance();
    WarmUpState &shared = state();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.phase == Phase::NotStarted)
        shared.phase = Phase::Expected;
}

void EngineWarmUp::start()
{
    instance();
    WarmUpState &shared = state();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.phase == Phase::Running || shared.phase == Phase::Done)
            return;
        shared.phase = Phase::Running;
    }
    try {
        std::thread([] {
            // Below the window's threads: on two cores the window is drawn
            // first, and the registry's scanner, started from here, inherits
            // the niceness. Linux keeps it per thread.
            setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
            run();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the first play does the work, as it did
        // before there was a warm-up.
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.phase = Phase::NotStarted;
    }
}

bool EngineWarmUp::isReady()
{
    WarmUpState &shared = state();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.phase == Phase::Done;
}

bool EngineWarmUp::isUnderWay()
{
    WarmUpState &shared = state();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.phase == Phase::Expected || shared.phase == Phase::Running;
}

void EngineWarmUp::waitUntilReady()
{
    WarmUpState &shared = state();
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        if (shared.phase == Phase::Running) {
            shared.done.wait(lock, [&shared] { return shared.phase == Phase::Done; });
            return;
        }
        if (shared.phase == Phase::Done)
            return;
        shared.phase = Phase::Running;
    }
    run();
}

void EngineWarmUp::run()
{
    bringUp();
    finish();
}

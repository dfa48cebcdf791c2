#include "playbinsetup.h"

#include <cstring>

#include <gst/gst.h>

namespace {

// playbin's "flags": audio only; no video, subtitles or visualisation.
const int PlayFlagAudio = 0x02;

// decodebin's answers to "autoplug-select" (GstAutoplugSelectResult, which
// no installed header declares).
const int AutoplugTry = 0;
const int AutoplugSkip = 2;

// How long a reader's first buffer waits for decodebin to link its output.
// Linking takes a few milliseconds; a reader that is still unlinked after
// this goes ahead and fails as it would have.
const gint64 HoldLimitUs = 2 * G_USEC_PER_SEC;

bool hasWord(const gchar *klass, const char *word)
{
    return klass && std::strstr(klass, word);
}

// decodebin asks here after playbin has said "try" to a factory: everything
// that would decode, parse or show pictures, video or subtitles is skipped.
// Demuxers stay, as most containers of sound are named as video ones
// (video/quicktime for .m4a, video/x-ms-asf for .wma).
int selectSoundOnly(GstElement *, GstPad *, GstCaps *, GstElementFactory *factory, gpointer)
{
    const gchar *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (hasWord(klass, "Demuxer"))
        return AutoplugTry;
    if (hasWord(klass, "Video") || hasWord(klass, "Image") || hasWord(klass, "Subtitle"))
        return AutoplugSkip;
    return AutoplugTry;
}

bool isFlushing(GstPad *pad)
{
    GST_OBJECT_LOCK(pad);
    const bool flushing = GST_PAD_IS_FLUSHING(pad);
    GST_OBJECT_UNLOCK(pad);
    return flushing;
}

// Whether a buffer pushed on pad would reach an element: its peer, seen
// through the ghost pads of the bins around it.
bool linkedThrough(GstPad *pad)
{
    GstPad *current = GST_PAD(gst_object_ref(pad));
    for (int depth = 0; depth < 16; ++depth) {
        GstPad *peer = gst_pad_get_peer(current);
        gst_object_unref(current);
        if (!peer)
            return false;
        if (GST_IS_GHOST_PAD(peer) || !GST_IS_PROXY_PAD(peer)) {
            gst_object_unref(peer);
            return true;
        }
        // The inside of a bin's output ghost pad: the data goes on from the
        // ghost pad itself.
        GstProxyPad *ghost = gst_proxy_pad_get_internal(GST_PROXY_PAD(peer));
        gst_object_unref(peer);
        if (!ghost)
            return false;
        current = GST_PAD(ghost);
    }
    return false;
}

// Whether the element that owns pad reads its input itself (its sink pad
// pulls): it then streams from a thread of its own, started as soon as
// decodebin brings it up, which is before decodebin has linked its output.
// An element fed from upstream pushes on the thread that links it.
bool readsItself(GstPad *pad)
{
    GstElement *element = gst_pad_get_parent_element(pad);
    if (!element)
        return false;
    bool pulling = false;
    GstIterator *sinks = gst_element_iterate_sink_pads(element);
    GValue item = G_VALUE_INIT;
    while (!pulling && gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
        pulling = GST_PAD_MODE(GST_PAD(g_value_get_object(&item))) == GST_PAD_MODE_PULL;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sinks);
    gst_object_unref(element);
    return pulling;
}

// On the element's streaming thread, before its first buffer.
GstPadProbeReturn holdUntilLinked(GstPad *pad, GstPadProbeInfo *, gpointer)
{
    if (!readsItself(pad))
        return GST_PAD_PROBE_REMOVE;
    const gint64 deadline = g_get_monotonic_time() + HoldLimitUs;
    while (!linkedThrough(pad) && !isFlushing(pad) && g_get_monotonic_time() < deadline)
        g_usleep(1000);
    return GST_PAD_PROBE_REMOVE;
}

// The output pads an element has from the start: decodebin links them once
// their format is known, where the pads an element adds later are linked
// before it adds them.
void holdStaticOutputs(GstElement *element)
{
    GstIterator *sources = gst_element_iterate_src_pads(element);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(sources, &item) == GST_ITERATOR_OK) {
        GstPad *source = GST_PAD(g_value_get_object(&item));
        GstPadTemplate *templ = GST_PAD_PAD_TEMPLATE(source);
        if (templ && GST_PAD_TEMPLATE_PRESENCE(templ) == GST_PAD_ALWAYS)
            gst_pad_add_probe(source, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                              holdUntilLinked, nullptr, nullptr);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sources);
}

void onElementSetup(GstElement *, GstElement *element, gpointer)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory)
        return;
    if (std::strcmp(GST_OBJECT_NAME(factory), "decodebin") == 0) {
        g_signal_connect(element, "autoplug-select", G_CALLBACK(selectSoundOnly), nullptr);
        return;
    }
    const gchar *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (hasWord(klass, "Demuxer") || hasWord(klass, "Parser") || hasWord(klass, "Decoder"))
        holdStaticOutputs(element);
}

} // namespace

void PlaybinSetup::audioOnly(GstElement *playbin)
{
    // Sinks of our own for video and text, so that playbin never makes and
    // starts one of the desktop's to see whether it works.
    GstElement *videoSink = gst_element_factory_make("fakesink", "no-video");
    GstElement *textSink = gst_element_factory_make("fakesink", "no-text");
    g_object_set(playbin, "flags", PlayFlagAudio, nullptr);
    if (videoSink)
        g_object_set(playbin, "video-sink", videoSink, nullptr);
    if (textSink)
        g_object_set(playbin, "text-sink", textSink, nullptr);
    g_signal_connect(playbin, "element-setup", G_CALLBACK(onElementSetup), nullptr);
}

void PlaybinSetup::preferDecoders()
{
    GstElementFactory *factory = gst_element_factory_find("mpg123audiodec");
    if (!factory)
        return;
    const guint rank = gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory));
    if (rank != GST_RANK_NONE && rank < GST_RANK_SECONDARY)
        gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_SECONDARY);
    gst_object_unref(factory);
}

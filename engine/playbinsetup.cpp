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

// On the reader's streaming thread, before its first buffer.
GstPadProbeReturn holdUntilLinked(GstPad *pad, GstPadProbeInfo *, gpointer)
{
    const gint64 deadline = g_get_monotonic_time() + HoldLimitUs;
    while (!linkedThrough(pad) && !isFlushing(pad) && g_get_monotonic_time() < deadline)
        g_usleep(1000);
    return GST_PAD_PROBE_REMOVE;
}

void onElementSetup(GstElement *, GstElement *element, gpointer)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory)
        return;
    const gchar *name = GST_OBJECT_NAME(factory);
    if (std::strcmp(name, "decodebin") == 0) {
        g_signal_connect(element, "autoplug-select", G_CALLBACK(selectSoundOnly), nullptr);
    } else if (std::strcmp(name, "aiffparse") == 0) {
        if (GstPad *source = gst_element_get_static_pad(element, "src")) {
            gst_pad_add_probe(source, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                              holdUntilLinked, nullptr, nullptr);
            gst_object_unref(source);
        }
    }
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

#pragma once

typedef struct _GstElement GstElement;

// What the engine lets playbin build, whatever a file holds.
//
// - Sound only. A file with a video or subtitle stream (a music video, a
//   film in the member's folder) gets no video or text sink and no video,
//   picture or subtitle decoder or parser: playbin would otherwise make and
//   start every video sink it finds to see which one works, and some of them
//   (DirectFB's) bring down the process on a machine without their device.
//   Those streams are left unread; a file with no sound at all fails.
// - Demuxers, parsers and decoders that read their input themselves (pull
//   mode: aiffparse, musepackdec, ...) start streaming before decodebin has
//   linked their output; their first buffer waits until it is linked, for a
//   bounded time. Otherwise that buffer meets an unlinked pad, the element
//   stops "not-linked", decodebin keeps that error to itself and the track
//   never starts (about one AIFF or Musepack play in four on a busy
//   machine).
//
// Threading: audioOnly() is called once per playbin, before its first state
// change, in the thread that builds it. What it installs runs on
// GStreamer's threads and keeps no state of its own.
class PlaybinSetup
{
public:
    static void audioOnly(GstElement *playbin);

    // GStreamer's own MP3 decoder (mpg123) ahead of libav's. Debian ranks
    // them alike, and the name then picks libav's, whose plug-in takes half
    // a second and some 37 MB to load at the first MP3 of every run. Once,
    // after gst_init(), before the first pipeline; a rank the member set to
    // none (GST_PLUGIN_FEATURE_RANK) is kept.
    static void preferDecoders();
};

#pragma once

#include <QString>

// The engine's own settings, read from the shared INI file at
// Qmmp::configFile() each time they are asked for, so that a change the
// program's settings dialog writes applies to the next track.
//
// Threading: static and stateless; QSettings on the file is opened per call,
// so any thread may ask.
class QmmpSettings
{
public:
    // Folder where streamed tracks are cached while they play: INI
    // "General/folder_root_music_cache", or, when that is empty, a
    // "sonviplayer/music_cache" folder in the user's cache location.
    static QString musicCacheFolder();

    // GStreamer description of the audio output, e.g. "autoaudiosink" or
    // "alsasink device=hw:1". The environment variable SONVI_AUDIO_SINK wins
    // over INI "Output/sink"; the default is "autoaudiosink".
    static QString outputDescription();

    // Bytes a stream must have ahead of the read position before playback
    // (re)starts after buffering: INI "General/stream_prebuffer_kb" in KiB,
    // 64 by default.
    static qint64 streamPrebufferBytes();

    // How long a track from a file on disk (a local file, or a stream's copy
    // in the music cache) may take from play() to playing before it counts
    // as failed: INI "Output/start_timeout_ms", 5000 by default. Streams
    // being downloaded keep their own buffering rules.
    static int startTimeoutMs();
};

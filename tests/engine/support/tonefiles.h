#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include "qmmp.h"

class QSignalSpy;

// Audio fixtures for the engine tests, generated on the spot.
namespace ToneFiles {

struct Tags {
    QString title;
    QString artist;
    QString album;
    QString genre;
    int year = 0;
    int track = 0;
};

// A 16-bit PCM WAV of a sine tone, written byte by byte.
QByteArray wavBytes(double seconds, double frequency = 440.0, double amplitude = 0.5,
                    int sampleRate = 44100, int channels = 2);
bool writeWav(const QString &path, double seconds, double frequency = 440.0, double amplitude = 0.5,
              int sampleRate = 44100, int channels = 2);
// A 16-bit stereo PCM WAV of pink noise (louder in the low bands, as music
// is), the same for the same seed: every band of a spectrum moves from one
// block to the next.
bool writePinkNoise(const QString &path, double seconds, double gain = 0.1, unsigned seed = 7);

// A ProTracker module ("M.K.", four channels, one 31-sample bank) that plays
// one looped square-wave note through one pattern of 64 rows: about 7.7 s.
// No Debian package writes modules, and this is the smallest one the module
// decoders and TagLib take.
QByteArray moduleBytes();
bool writeModule(const QString &path);

// A sine tone encoded as one of the engine's file types. format: "flac",
// "mp3" (CBR 128 kbps), "vorbis", "opus", "speex" (the three in Ogg),
// "wavpack", "aac" and "alac" (in MPEG-4), "aiff", "wma" through GStreamer's
// encoders; "tta" and "aifc" through ffmpeg, "mpc" through mpcenc.
bool writeEncoded(const QString &path, const QString &format, double seconds, double frequency = 440.0,
                  double amplitude = 0.5);

// The tags the tag tests write: "Tone 测试" by "DJ Sine" on "Test Tones",
// "Dance", 2021, track 7.
Tags sampleTags();
// What the engine reads back from a file carrying tags, by its key, the
// file's path (Qmmp::URL) among them.
QMap<Qmmp::MetaData, QString> expectedMetaData(const Tags &tags, const QString &path);

// Writes tags with TagLib, in the tag type TagLib chooses for the file
// (ID3v2 for MP3, Vorbis comments for FLAC, INFO for WAV, ...).
bool writeTags(const QString &path, const Tags &tags);

// An AIFF of a mono 24-bit tone whose sound data chunk has an odd length
// and no pad byte after it, as some writers leave it; with filler true an
// Apple "FLLR" chunk comes before it.
QByteArray oddAiffBytes(int frames, bool filler = false);

// A Monkey's Audio file (version 3.90 header) cut right after its header
// and seek table: the sound it announces is not there.
QByteArray apeHeaderOnlyBytes();

// A file with a video stream made by ffmpeg: a test picture with a tone
// (sound true) or without; the container follows the suffix (.mp4, .m4v,
// .mkv). subtitles adds a subtitle stream (Matroska only).
bool writeVideo(const QString &path, double seconds, bool sound, bool subtitles = false);

// An MP3 of varying bitrate with no length header: half a second of
// silence, then noise, seconds long in all. Its first frame's bitrate gives
// a length many times too long; the real one shows only as it is read.
bool writeUnevenMp3(const QString &path, double seconds);

// An MP3 of a tone as LAME writes it by default, of varying bitrate, at
// 44.1 kHz, after an ID3v2 tag; with lengthHeader its first frame is a Xing
// header, else nothing gives its length but its frames.
bool writeVbrMp3(const QString &path, double seconds, bool lengthHeader);

// A constant-bitrate MP3 of a tone (128 kbps) whose first frame is a Xing
// header giving the stream's frame count and size, as most encoders write.
bool writeXingMp3(const QString &path, double seconds);

// Makes path hold a tone file of the given kind ("wav" or a writeEncoded()
// format).
bool writeTone(const QString &path, const QString &kind, double seconds, double frequency = 440.0,
               double amplitude = 0.5);

} // namespace ToneFiles

// The states a spy on SoundCore::stateChanged has seen, in order.
QList<Qmmp::State> statesOf(const QSignalSpy &spy);

// Points HOME and the XDG folders at a temporary folder before anything reads
// QStandardPaths, and writes the engine's music cache folder into the INI
// file there. Create it first thing in initTestCase().
class EngineTestHome
{
public:
    EngineTestHome();
    bool isValid() const;
    QString path() const;
    QString cacheFolder() const;
    QString filePath(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

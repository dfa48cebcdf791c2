/*
 * Makes the audio and video files that the tests play, and the temporary home they run in. Some
 * formats are assembled byte by byte in memory, others come from GStreamer pipelines run by
 * runToEnd(), and the rest from ffmpeg or mpcenc through runTool(). writeTone() is the general way
 * in: it writes WAV directly and passes other kinds to writeEncoded(), which falls back to
 * writeWithTool() for a kind without a pipeline. The writers return false on failure.
 * EngineTestHome redirects the home and XDG folders of the whole process, so it has to exist
 * before code that looks them up.
 */
#include "tonefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtEndian>
#include <QtMath>

#include <random>

#include <fileref.h>
#include <gst/gst.h>
#include <tag.h>
#include <tpropertymap.h>

#include "piperun.h"
#include "qmmp.h"

namespace ToneFiles {

namespace {

// The width written is that of T, so the wrappers below fix it through their parameter types. For
// example 44100 as a 32-bit value gives the bytes 44 AC 00 00 in little-endian order and 00 00 AC
// 44 in big-endian order.
template <typename T>
void appendInt(QByteArray &out, T value, bool bigEndian)
{
    char bytes[sizeof(T)];
    if (bigEndian)
        qToBigEndian(value, bytes);
    else
        qToLittleEndian(value, bytes);
    out.append(bytes, int(sizeof(T)));
}

void appendLe32(QByteArray &out, quint32 value)
{
    appendInt(out, value, false);
}

void appendLe16(QByteArray &out, quint16 value)
{
    appendInt(out, value, false);
}

void appendBe32(QByteArray &out, quint32 value)
{
    appendInt(out, value, true);
}

void appendBe16(QByteArray &out, quint16 value)
{
    appendInt(out, value, true);
}

// The encoding has to be named, because TagLib takes a plain char string for Latin-1 and would
// garble titles outside ASCII.
TagLib::String toTagString(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

// The 44-byte header of a 16-bit PCM WAV file of so many frames; the
// buffer is made ready for the samples that follow.
void appendWavHeader(QByteArray &out, quint32 frames, int channels, int sampleRate)
{
    // Two bytes per sample. One second of mono at 44100 Hz gives 88200 bytes here, 88236 in the
    // RIFF size and a file of 88244 bytes.
    const quint32 dataSize = frames * quint32(channels) * 2;
    out.reserve(int(dataSize) + 44);
    out.append("RIFF");
    // The RIFF size leaves out the 8 bytes of the tag and of the size field itself, hence 36 and
    // not 44.
    appendLe32(out, 36 + dataSize);
    out.append("WAVE");
    out.append("fmt ");
    appendLe32(out, 16);
    appendLe16(out, 1); // PCM
    appendLe16(out, quint16(channels));
    appendLe32(out, quint32(sampleRate));
    // Bytes per second, followed by bytes per frame: 176400 and 4 for stereo at 44100 Hz.
    appendLe32(out, quint32(sampleRate * channels * 2));
    appendLe16(out, quint16(channels * 2));
    appendLe16(out, 16);
    out.append("data");
    appendLe32(out, dataSize);
}

} // namespace

QByteArray wavBytes(double seconds, double frequency, double amplitude, int sampleRate, int channels)
{
    // Truncates, so a fraction of a frame is dropped; the header and the loop use the same count
    // and stay in step.
    const quint32 frames = quint32(seconds * sampleRate);
    QByteArray out;
    appendWavHeader(out, frames, channels, sampleRate);
    for (quint32 i = 0; i < frames; ++i) {
        const double value = amplitude * qSin(2.0 * M_PI * frequency * i / sampleRate);
        // An amplitude above 1 clips at full scale, as the bound comes before the cast to 16 bits,
        // which could not hold the larger value.
        const qint16 sample = qint16(qBound(-32767.0, value * 32767.0, 32767.0));
        // Samples are interleaved by frame, and every channel gets the same value.
        for (int c = 0; c < channels; ++c)
            appendLe16(out, quint16(sample));
    }
    return out;
}

// The noise depends only on the seed, so repeated calls with the same arguments write the same
// file.
bool writePinkNoise(const QString &path, double seconds, double gain, unsigned seed)
{
    const int sampleRate = 44100;
    const int channels = 2;
    const quint32 frames = quint32(seconds * sampleRate);
    QByteArray out;
    appendWavHeader(out, frames, channels, sampleRate);
    // White noise through three first-order low passes.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    double b0 = 0, b1 = 0, b2 = 0;
    for (quint32 i = 0; i < frames; ++i) {
        const double w = white(random);
        // Each stage keeps a share of its last value, and the larger the share, the lower the
        // frequencies it favours. A constant input of 1 would settle near 52.8 in the sum below
        // (about 42.1 + 8.0 + 2.4 + 0.2), so a gain far below 1 is needed to stay clear of the
        // clamp.
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        const double value = (b0 + b1 + b2 + w * 0.1848) * gain;
        const qint16 sample = qint16(qBound(-32767.0, value * 32767.0, 32767.0));
        for (int c = 0; c < channels; ++c)
            appendLe16(out, quint16(sample));
    }
    QFile file(path);
    // write() gives -1 on an error, which never equals the size, so one comparison covers both a
    // failed and a short write.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// Builds a four-channel, 31-sample module in file order: 20 bytes of title, 31 sample headers of
// 30 bytes, 2 bytes of song length and restart, 128 positions, the 4-byte mark, one 1024-byte
// pattern and 32 bytes of sample data, 2140 bytes in all. Players find each part by its offset, so
// no field may change its length.
QByteArray moduleBytes()
{
    QByteArray module;
    module.append(QByteArray("sonvi module").leftJustified(20, '\0'));
    // Sample 1: 32 bytes of square wave, full volume, looped whole; the
    // other 30 are empty.
    const int sampleWords = 16;
    QByteArray sample = QByteArray("square").leftJustified(22, '\0');
    // Lengths in a module are big-endian counts of 16-bit words: 16 is stored as 00 10 and means
    // 32 bytes.
    sample.append(char(sampleWords >> 8)).append(char(sampleWords & 0xff));
    sample.append(char(0)).append(char(64));
    // The loop starts at word 0 and, with the next field, runs for all 16 words, so the short
    // sample sounds on as a steady tone.
    sample.append(char(0)).append(char(0));
    sample.append(char(sampleWords >> 8)).append(char(sampleWords & 0xff));
    module.append(sample);
    QByteArray empty(30, '\0');
    empty[29] = 1; // a repeat length of one word marks "no loop"
    // Starts at 1 because the header of the first sample is already in place.
    for (int i = 1; i < 31; ++i)
        module.append(empty);
    module.append(char(1)).append(char(127));   // one position, no restart
    module.append(QByteArray(128, '\0'));        // position 0 plays pattern 0
    module.append("M.K.");
    // Pattern 0: row 0, channel 0 plays sample 1 at period 428 (C-2).
    QByteArray pattern(64 * 4 * 4, '\0');
    const int period = 428;
    // A period of 428 is 0x1AC, so the first byte holds 0x01 and the second 0xAC. The upper half
    // of the first byte also carries the high bits of the sample number, zero here.
    pattern[0] = char(0x00 | (period >> 8));
    pattern[1] = char(period & 0xff);
    // The upper half holds the low bits of the sample number, here 1, and the lower half the
    // effect, here none.
    pattern[2] = char(0x10);
    module.append(pattern);
    // Signed 8-bit samples: 16 bytes high, then 16 low, so the loop is exactly one period of the
    // square wave.
    for (int i = 0; i < sampleWords * 2; ++i)
        module.append(char(i < sampleWords ? 100 : -100));
    return module;
}

bool writeModule(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(moduleBytes()) == moduleBytes().size();
}

// An existing file is replaced. The samples are made only once the file has opened, so a bad path
// costs nothing.
bool writeWav(const QString &path, double seconds, double frequency, double amplitude, int sampleRate,
              int channels)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = wavBytes(seconds, frequency, amplitude, sampleRate, channels);
    return file.write(bytes) == bytes.size();
}

// Each mono frame takes 3 bytes, so an odd frame count gives an odd-sized sound chunk: 5 frames
// make 15 bytes of samples and a chunk size of 23.
QByteArray oddAiffBytes(int frames, bool filler)
{
    const int rate = 44100;
    QByteArray comm("COMM");
    // The chunk size counts only what follows it: 2 + 4 + 2 bytes of fields and the 10-byte sample
    // rate.
    appendBe32(comm, 18);
    appendBe16(comm, 1);                // channels
    appendBe32(comm, quint32(frames));
    appendBe16(comm, 24);               // bits per sample
    // 44100 as an 80-bit extended float: exponent 16383 + 15, mantissa
    // 44100 << (63 - 15).
    appendBe16(comm, 16383 + 15);
    // 44100 lies between 2^15 and 2^16, so its top bit is bit 15, and a shift by 48 brings it to
    // bit 63, where the extended format keeps its explicit leading one. The result is AC44
    // followed by zeros.
    const quint64 mantissa = quint64(rate) << 48;
    appendBe32(comm, quint32(mantissa >> 32));
    appendBe32(comm, quint32(mantissa));

    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        // 8388607 is the largest 24-bit sample; at half amplitude the value stays within 4194303
        // either way, so the three bytes below lose nothing.
        const qint32 value = qint32(0.5 * qSin(2.0 * M_PI * 440.0 * i / rate) * 8388607.0);
        samples.append(char((value >> 16) & 0xff));
        samples.append(char((value >> 8) & 0xff));
        samples.append(char(value & 0xff));
    }
    QByteArray ssnd("SSND");
    // The 8 extra bytes are the offset and block size fields, which belong to the chunk.
    appendBe32(ssnd, quint32(8 + samples.size()));
    appendBe32(ssnd, 0); // offset
    appendBe32(ssnd, 0); // block size
    ssnd += samples;     // odd for an odd number of frames, and no pad byte

    QByteArray body("AIFF");
    body += comm;
    // The filler moves the sound chunk away from its usual place: the first sample then lies at
    // byte 4096 (12 + 26 + 4042 + 16) and not at 54. A reader has to step over the unknown chunk
    // by its size, which is even and so needs no pad byte.
    if (filler) {
        body += "FLLR";
        appendBe32(body, 4034);
        body += QByteArray(4034, '\0');
    }
    body += ssnd;
    QByteArray out("FORM");
    // Counts the "AIFF" mark and all the chunks, but not the 8 bytes of the FORM header.
    appendBe32(out, quint32(body.size()));
    return out + body;
}

// Gives a header, a WAV header and a seek table with no compressed audio after them, enough for
// code that reads the properties but not for decoding.
QByteArray apeHeaderOnlyBytes()
{
    const quint32 frames = 10;
    const quint32 blocksPerFrame = 73728;
    const quint32 dataBytes = frames * blocksPerFrame * 4;
    QByteArray out("MAC ");
    appendLe16(out, 3900);   // version
    appendLe16(out, 2000);   // compression level "normal"
    appendLe16(out, 0x16);   // CRC, peak level and seek table present
    appendLe16(out, 2);      // channels
    appendLe32(out, 44100);
    appendLe32(out, 44);     // bytes of the WAV header kept below
    appendLe32(out, 0);      // terminating bytes
    appendLe32(out, frames);
    appendLe32(out, 4096);   // blocks in the last frame
    appendLe32(out, 0);      // peak level
    appendLe32(out, frames); // seek table entries
    out.append("RIFF");
    appendLe32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    appendLe32(out, 16);
    appendLe16(out, 1);
    appendLe16(out, 2);
    appendLe32(out, 44100);
    appendLe32(out, 44100 * 4);
    appendLe16(out, 4);
    appendLe16(out, 16);
    out.append("data");
    appendLe32(out, dataBytes);
    // Taken before the table is appended, since out.size() grows in the loop. The 40-byte header
    // and the 44-byte WAV header make 84, and 10 entries of 4 bytes bring the first frame to 124,
    // which is also where the file ends.
    const quint32 firstFrame = quint32(out.size()) + frames * 4;
    for (quint32 i = 0; i < frames; ++i)
        appendLe32(out, firstFrame + i * 150000);
    return out;
}

namespace {

// The GStreamer chain after the raw tone for each kind it can write.
QString gstEncoderFor(const QString &kind)
{
    // A kind not listed gives an empty string, which writeEncoded() takes as the sign to try an
    // external tool. Entries that name a muxer need it because the encoder's bare output has no
    // container.
    static const QHash<QString, QString> encoders = {
        {QStringLiteral("flac"), QStringLiteral("flacenc")},
        {QStringLiteral("mp3"), QStringLiteral("lamemp3enc target=bitrate bitrate=128 cbr=true")},
        {QStringLiteral("vorbis"), QStringLiteral("vorbisenc ! oggmux")},
        {QStringLiteral("opus"), QStringLiteral("opusenc ! oggmux")},
        {QStringLiteral("speex"), QStringLiteral("speexenc ! oggmux")},
        {QStringLiteral("wavpack"), QStringLiteral("wavpackenc")},
        {QStringLiteral("aac"), QStringLiteral("avenc_aac ! mp4mux")},
        {QStringLiteral("alac"), QStringLiteral("avenc_alac ! mp4mux")},
        {QStringLiteral("aiff"), QStringLiteral("aiffmux")},
        {QStringLiteral("wma"), QStringLiteral("avenc_wmav2 ! asfmux")},
    };
    return encoders.value(kind);
}

// Succeeds only if the program starts, ends normally within 30 seconds with exit code 0, and
// output is not empty. A program still running at the timeout is killed when the QProcess is
// destroyed on return.
bool runTool(const QString &program, const QStringList &arguments, const QString &output)
{
    QProcess tool;
    // Error output joins standard output, so the warning below shows what the tool had to say.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning("%s failed: %s %s", qPrintable(program), qPrintable(tool.errorString()),
                 tool.readAll().constData());
        return false;
    }
    return QFileInfo(output).size() > 0;
}

// Kinds that no GStreamer encoder in Debian writes: ffmpeg's TrueAudio muxer
// and its AIFF-C writer, and Musepack's own encoder (from a WAV).
bool writeWithTool(const QString &path, const QString &kind, double seconds, double frequency,
                   double amplitude)
{
    if (kind == QLatin1String("mpc")) {
        // mpcenc reads a file, so the tone goes through a temporary WAV beside the target. It is
        // removed whether or not the encoder succeeds.
        const QString wav = path + QStringLiteral(".source.wav");
        const bool ok = writeWav(wav, seconds, frequency, amplitude)
            && runTool(QStringLiteral("mpcenc"),
                       {QStringLiteral("--silent"), QStringLiteral("--overwrite"), wav, path}, path);
        QFile::remove(wav);
        return ok;
    }
    QString codec;
    QString container;
    if (kind == QLatin1String("tta")) {
        codec = QStringLiteral("tta");
        container = QStringLiteral("tta");
    } else if (kind == QLatin1String("aifc")) {
        codec = QStringLiteral("pcm_s16le"); // little-endian PCM makes it AIFF-C ("sowt")
        container = QStringLiteral("aiff");
    } else {
        // No writer knows this kind; nothing has been created by now.
        return false;
    }
    // The arguments go to the program as a list, without a shell, so a path with spaces needs no
    // quoting.
    const QStringList arguments = {
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=44100").arg(frequency).arg(seconds),
        QStringLiteral("-af"), QStringLiteral("volume=%1").arg(amplitude), QStringLiteral("-ac"), QStringLiteral("2"),
        QStringLiteral("-c:a"), codec, QStringLiteral("-f"), container, path,
    };
    return runTool(QStringLiteral("ffmpeg"), arguments, path);
}

} // namespace

// The inputs are added in a fixed order, picture, then sound, then subtitles, and the maps further
// down refer to them by number. A new input has to keep those numbers right.
bool writeVideo(const QString &path, double seconds, bool sound, bool subtitles)
{
    QStringList arguments = {
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=10:duration=%1").arg(seconds),
    };
    QString subtitleFile;
    if (sound)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=%1:sample_rate=44100").arg(seconds);
    if (subtitles) {
        subtitleFile = path + QStringLiteral(".srt");
        QFile srt(subtitleFile);
        if (!srt.open(QIODevice::WriteOnly))
            return false;
        srt.write("1\n00:00:00,000 --> 00:00:01,000\nla la la\n\n");
        // Closed here so that the text has reached the disk before ffmpeg opens the file.
        srt.close();
        arguments << QStringLiteral("-i") << subtitleFile;
    }
    arguments << QStringLiteral("-map") << QStringLiteral("0:v");
    if (sound)
        arguments << QStringLiteral("-map") << QStringLiteral("1:a");
    // The subtitle input is number 2 after a sound input and number 1 without one.
    if (subtitles)
        arguments << QStringLiteral("-map") << QStringLiteral("%1:s").arg(sound ? 2 : 1);
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p");
    if (sound)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (subtitles)
        arguments << QStringLiteral("-c:s") << QStringLiteral("srt");
    // Names the container outright, since ffmpeg otherwise chooses it from the file name. Like all
    // output options, it has to come before the path.
    if (path.endsWith(QLatin1String(".m4v")))
        arguments << QStringLiteral("-f") << QStringLiteral("mp4");
    arguments << path;
    const bool ok = runTool(QStringLiteral("ffmpeg"), arguments, path);
    // The name is empty unless subtitles were asked for; the helper file goes even when ffmpeg
    // failed.
    if (!subtitleFile.isEmpty())
        QFile::remove(subtitleFile);
    return ok;
}

bool writeEncoded(const QString &path, const QString &format, double seconds, double frequency,
                  double amplitude)
{
    const QString encoder = gstEncoderFor(format);
    if (encoder.isEmpty())
        return writeWithTool(path, format, seconds, frequency, amplitude);
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    const int rate = 44100;
    const int perBuffer = 1024;
    // Rounds up to whole buffers, so the tone is never shorter than asked: one second needs 43.07
    // buffers, becomes 44, and lasts 45056 samples or about 1.02 seconds.
    const int buffers = int(qCeil(seconds * rate / perBuffer));
    // The encoder and the path are filled in by one call, so a percent sign followed by a digit in
    // the path is not taken for another placeholder. The quotes around the path keep spaces from
    // splitting it in the pipeline description.
    const QString description =
        QStringLiteral("audiotestsrc wave=sine freq=%1 volume=%2 num-buffers=%3 samplesperbuffer=%4 "
                       "! audio/x-raw,rate=%5,channels=2 ! audioconvert ! audioresample ! %6 "
                       "! filesink location=\"%7\"")
            .arg(frequency)
            .arg(amplitude)
            .arg(buffers)
            .arg(perBuffer)
            .arg(rate)
            .arg(encoder, path);
    // runToEnd() sees errors on the bus and the 30-second limit; the size check also catches a run
    // that ended but wrote nothing.
    return runToEnd(description, 30) && QFileInfo(path).size() > 0;
}

// Joins half a second of silence to white noise. With variable bitrate the silence takes far fewer
// bits than the noise, so a length estimated from the first frames and the file size comes out
// wrong.
bool writeUnevenMp3(const QString &path, double seconds)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    const int rate = 44100;
    const int perBuffer = 1024;
    const int quiet = int(qCeil(0.5 * rate / perBuffer));
    // What remains after the silence: for 3 seconds, 130 buffers less 22 leaves 108. The floor of
    // 1 matters for short files, as a count of -1 would mean endless noise to GStreamer.
    const int loud = qMax(1, int(qCeil(seconds * rate / perBuffer)) - quiet);
    // GStreamer's LAME encoder writes no Xing header of its own.
    const QString caps = QStringLiteral("audio/x-raw,format=S16LE,rate=%1,channels=2").arg(rate);
    // concat plays its inputs one after another in the order they are linked, so the silence has
    // to be described before the noise.
    const QString description =
        QStringLiteral("concat name=joined ! audioconvert ! lamemp3enc target=quality quality=0 "
                       "! filesink location=\"%1\" "
                       "audiotestsrc wave=silence num-buffers=%2 samplesperbuffer=%4 ! %5 ! joined. "
                       "audiotestsrc wave=white-noise num-buffers=%3 samplesperbuffer=%4 ! %5 ! joined.")
            .arg(path)
            .arg(quiet)
            .arg(loud)
            .arg(perBuffer)
            .arg(caps);
    return runToEnd(description, 30) && QFileInfo(path).size() > 0;
}

// With lengthHeader the file carries a Xing header, from which a reader can learn its length;
// without it the length has to be estimated or found by scanning.
bool writeVbrMp3(const QString &path, double seconds, bool lengthHeader)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    const int rate = 44100;
    const int perBuffer = 1024;
    // The optional part brings its own "!" and trailing space, so the description parses with or
    // without it. xingmux stands before id3v2mux, which puts the tag at the front of the file and
    // the Xing frame after it.
    const QString description =
        QStringLiteral("audiotestsrc num-buffers=%2 samplesperbuffer=%3 "
                       "! audio/x-raw,format=S16LE,rate=%4,channels=2 ! audioconvert ! lamemp3enc %5"
                       "! id3v2mux ! filesink location=\"%1\"")
            .arg(path)
            .arg(qMax(1, int(qCeil(seconds * rate / perBuffer))))
            .arg(perBuffer)
            .arg(rate)
            .arg(lengthHeader ? QStringLiteral("! xingmux ") : QString());
    return runToEnd(description, 30) && QFileInfo(path).size() > 0;
}

bool writeXingMp3(const QString &path, double seconds)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    const int rate = 44100;
    // An MPEG-1 Layer III frame holds 1152 samples, so each buffer matches one frame: one second
    // takes 38.28 of them, rounded up to 39.
    const int perBuffer = 1152;
    const QString description =
        QStringLiteral("audiotestsrc freq=440 num-buffers=%2 samplesperbuffer=%3 "
                       "! audio/x-raw,format=S16LE,rate=%4,channels=2 ! audioconvert "
                       "! lamemp3enc target=bitrate bitrate=128 cbr=true ! xingmux "
                       "! filesink location=\"%1\"")
            .arg(path)
            .arg(qMax(1, int(qCeil(seconds * rate / perBuffer))))
            .arg(perBuffer)
            .arg(rate);
    return runToEnd(description, 30) && QFileInfo(path).size() > 0;
}

Tags sampleTags()
{
    Tags tags;
    // Mixes ASCII and Chinese, so a step that loses the encoding changes the title.
    tags.title = QStringLiteral("Tone 测试");
    tags.artist = QStringLiteral("DJ Sine");
    tags.album = QStringLiteral("Test Tones");
    tags.genre = QStringLiteral("Dance");
    tags.year = 2021;
    tags.track = 7;
    return tags;
}

// Numbers become plain decimal text, 2021 giving "2021", and the path is passed through unchanged
// as the URL, so it has to be spelt as the engine will report it.
QMap<Qmmp::MetaData, QString> expectedMetaData(const Tags &tags, const QString &path)
{
    return {{Qmmp::TITLE, tags.title},
            {Qmmp::ARTIST, tags.artist},
            {Qmmp::ALBUM, tags.album},
            {Qmmp::GENRE, tags.genre},
            {Qmmp::YEAR, QString::number(tags.year)},
            {Qmmp::TRACK, QString::number(tags.track)},
            {Qmmp::URL, path}};
}

bool writeTags(const QString &path, const Tags &tags)
{
    // TagLib chooses the format by itself and gives a null reference for a file it cannot open or
    // recognise, so the audio has to be written before its tags.
    TagLib::FileRef ref(QFile::encodeName(path).constData());
    if (ref.isNull() || !ref.tag())
        return false;
    TagLib::Tag *tag = ref.tag();
    tag->setTitle(toTagString(tags.title));
    tag->setArtist(toTagString(tags.artist));
    tag->setAlbum(toTagString(tags.album));
    tag->setGenre(toTagString(tags.genre));
    tag->setYear(unsigned(tags.year));
    tag->setTrack(unsigned(tags.track));
    return ref.save();
}

bool writeTone(const QString &path, const QString &kind, double seconds, double frequency, double amplitude)
{
    if (kind == QLatin1String("wav"))
        return writeWav(path, seconds, frequency, amplitude);
    return writeEncoded(path, kind, seconds, frequency, amplitude);
}

} // namespace ToneFiles

// Reads the first argument of each recorded emission, in order, repeats included. The spied signal
// has to carry a Qmmp::State first: at(0) needs an argument, and another type would turn into a
// default value.
QList<Qmmp::State> statesOf(const QSignalSpy &spy)
{
    QList<Qmmp::State> states;
    for (const QList<QVariant> &arguments : spy)
        states << arguments.at(0).value<Qmmp::State>();
    return states;
}

EngineTestHome::EngineTestHome()
{
    // Without a temporary folder the environment stays as it was, so a test has to check isValid()
    // before it relies on being kept apart from the real home.
    if (!m_dir.isValid())
        return;
    const QString root = m_dir.path();
    for (const char *sub : {"home", "config", "data", "cache", "musiccache"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // These change the whole process and are inherited by tools started later through runTool().
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));

    // Asked for only after the variables are set, so that a path derived from them falls inside
    // the temporary folder.
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("General/folder_root_music_cache"), cacheFolder());
    // Writes the file at once, so another reader of the settings finds the cache folder without
    // waiting for this object to go.
    settings.sync();
}

bool EngineTestHome::isValid() const
{
    return m_dir.isValid();
}

QString EngineTestHome::path() const
{
    return m_dir.path();
}

// The same folder the constructor creates and enters in the settings; the name must match in both
// places.
QString EngineTestHome::cacheFolder() const
{
    return m_dir.path() + QStringLiteral("/musiccache");
}

// Only builds the path; creating the file is left to the caller.
QString EngineTestHome::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

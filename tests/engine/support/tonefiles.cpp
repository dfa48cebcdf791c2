#include "tonefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtEndian>
#include <QtMath>

#include <fileref.h>
#include <gst/gst.h>
#include <tag.h>
#include <tpropertymap.h>

#include "qmmp.h"

namespace ToneFiles {

namespace {

void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

TagLib::String toTagString(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

} // namespace

QByteArray wavBytes(double seconds, double frequency, double amplitude, int sampleRate, int channels)
{
    const quint32 frames = quint32(seconds * sampleRate);
    const quint32 dataSize = frames * quint32(channels) * 2;
    QByteArray out;
    out.reserve(int(dataSize) + 44);
    out.append("RIFF");
    appendLe32(out, 36 + dataSize);
    out.append("WAVE");
    out.append("fmt ");
    appendLe32(out, 16);
    appendLe16(out, 1); // PCM
    appendLe16(out, quint16(channels));
    appendLe32(out, quint32(sampleRate));
    appendLe32(out, quint32(sampleRate * channels * 2));
    appendLe16(out, quint16(channels * 2));
    appendLe16(out, 16);
    out.append("data");
    appendLe32(out, dataSize);
    for (quint32 i = 0; i < frames; ++i) {
        const double value = amplitude * qSin(2.0 * M_PI * frequency * i / sampleRate);
        const qint16 sample = qint16(qBound(-32767.0, value * 32767.0, 32767.0));
        for (int c = 0; c < channels; ++c)
            appendLe16(out, quint16(sample));
    }
    return out;
}

bool writeWav(const QString &path, double seconds, double frequency, double amplitude, int sampleRate,
              int channels)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = wavBytes(seconds, frequency, amplitude, sampleRate, channels);
    return file.write(bytes) == bytes.size();
}

bool writeEncoded(const QString &path, const QString &format, double seconds, double frequency,
                  double amplitude)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    const int rate = 44100;
    const int perBuffer = 1024;
    const int buffers = int(qCeil(seconds * rate / perBuffer));
    QString encoder;
    if (format == QLatin1String("flac"))
        encoder = QStringLiteral("flacenc");
    else if (format == QLatin1String("mp3"))
        encoder = QStringLiteral("lamemp3enc target=bitrate bitrate=128 cbr=true");
    else
        return false;
    const QString description =
        QStringLiteral("audiotestsrc wave=sine freq=%1 volume=%2 num-buffers=%3 samplesperbuffer=%4 "
                       "! audio/x-raw,rate=%5,channels=2 ! audioconvert ! %6 ! filesink location=\"%7\"")
            .arg(frequency)
            .arg(amplitude)
            .arg(buffers)
            .arg(perBuffer)
            .arg(rate)
            .arg(encoder, path);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        qWarning("encoder pipeline: %s", error->message);
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok && QFileInfo(path).size() > 0;
}

bool writeTags(const QString &path, const Tags &tags)
{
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

EngineTestHome::EngineTestHome()
{
    if (!m_dir.isValid())
        return;
    const QString root = m_dir.path();
    for (const char *sub : {"home", "config", "data", "cache", "musiccache"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));

    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("General/folder_root_music_cache"), cacheFolder());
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

QString EngineTestHome::cacheFolder() const
{
    return m_dir.path() + QStringLiteral("/musiccache");
}

QString EngineTestHome::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

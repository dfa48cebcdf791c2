/*
 * Turns plain structs into the record lists, PNG pictures and WAV tones of a radio service, and
 * registers them with a FakeService under fixed paths. install() ties the parts together: it
 * serves the catalogue, then walks the stations and serves for each a picture, a generated track
 * list, and a tone and an uploader picture per track. The lists carry the addresses a client
 * follows next, so a path written into a record has to match the one registered for it.
 */
#include "fakeradio.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QDataStream>
#include <QVector>

#include <cmath>

#include "fakeanswers.h"
#include "fakeservice.h"

namespace FakeRadio {

QString catalogPath()
{
    return QStringLiteral("/xml/morenDianTai.xml");
}

QString stationPath(int stationId)
{
    return QStringLiteral("/xml/diantai%1.xml").arg(stationId);
}

QString samplesPath()
{
    return QStringLiteral("/xml/tiyan320.xml");
}

QString collectRadioPath()
{
    return QStringLiteral("/SC_dianTan.asp");
}

QString addTrackPath()
{
    return QStringLiteral("/qiv_add_dj.asp");
}

QString folderListPath()
{
    return QStringLiteral("/qiv_load_folder.asp");
}

QString authorPicturePath(const QString &homeId)
{
    return QStringLiteral("/Pic120/%1.jpg").arg(homeId);
}

QString picturePath(const QString &picture)
{
    // The service matches paths exactly, so "radio/7.png" must be registered as "/radio/7.png"; a
    // picture that already begins with a slash is kept as it is.
    return picture.startsWith(QLatin1Char('/')) ? picture : QLatin1Char('/') + picture;
}

QByteArray catalog(const QList<Station> &stations)
{
    QList<FakeAnswers::Fields> records;
    for (const Station &s : stations)
        records << FakeAnswers::Fields{{QStringLiteral("ID"), QString::number(s.id)},
                                       {QStringLiteral("ZZname"), s.name},
                                       {QStringLiteral("imgURL"), s.picture},
                                       {QStringLiteral("SCcount"), QString::number(s.likes)}};
    return FakeAnswers::list(records);
}

QByteArray tracks(const QList<Track> &list)
{
    QList<FakeAnswers::Fields> records;
    for (const Track &t : list)
        records << FakeAnswers::Fields{{QStringLiteral("ID"), QString::number(t.id)},
                                       {QStringLiteral("DJNAME"), t.name},
                                       {QStringLiteral("PLAYURL"), t.path},
                                       {QStringLiteral("TIME"), t.time},
                                       {QStringLiteral("FILESIZE"), QStringLiteral("1.2M")},
                                       {QStringLiteral("UPLOADHY"), t.uploader},
                                       {QStringLiteral("HYhomeID"), t.homeId}};
    return FakeAnswers::list(records);
}

QByteArray samples(const QList<Sample> &list)
{
    QList<FakeAnswers::Fields> records;
    for (const Sample &s : list)
        records << FakeAnswers::Fields{{QStringLiteral("NAME"), s.name},
                                       {QStringLiteral("PLAYURL64"), s.low},
                                       {QStringLiteral("PLAYURL320"), s.high},
                                       {QStringLiteral("TIME"), s.time}};
    return FakeAnswers::list(records);
}

QByteArray picture(const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.drawEllipse(QRect(size / 4, size / 4, size / 2, size / 2));
    p.end();
    return png(image);
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it. A null
    // image cannot be saved and leaves the result empty.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<Station> sampleStations()
{
    return {{7, QStringLiteral("劲爆舞曲电台"), QStringLiteral("radio/7.png"), 1234},
            {8, QStringLiteral("慢摇串烧"), QStringLiteral("radio/8.png"), 56},
            {9, QStringLiteral("DJ 阿福 作品集"), QStringLiteral("Pic120/9.png"), 7}};
}

QList<Track> sampleTracks(int stationId, int n)
{
    QList<Track> list;
    for (int i = 0; i < n; ++i) {
        // Ten ids belong to a station: station 7 gets 5070 to 5079, station 8 starts at 5080. An n
        // above ten runs into the ids, and so the tone paths, of the station numbered next.
        const int id = 5000 + stationId * 10 + i;
        list << Track{id, QStringLiteral("电台%1 舞曲%2").arg(stationId).arg(i + 1),
                      QStringLiteral("/radio/%1.wav").arg(id), QStringLiteral("00:06"),
                      QString::number(300 + stationId), QStringLiteral("DJ%1").arg(stationId)};
    }
    return list;
}

QByteArray wav(const QVector<qint16> &samples, quint32 rate)
{
    const quint32 count = quint32(samples.size());
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while RIFF numbers are little-endian,
    // so this comes before the first number.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file. Six seconds at 22050 Hz are 132300
    // samples or 264600 data bytes, so 264636 is written and the whole file has 264644.
    out << quint32(36 + count * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(count * 2);
    for (const qint16 sample : samples)
        out << sample;
    return data;
}

static QByteArray wav(double seconds, double frequency)
{
    const quint32 rate = 22050;
    QVector<qint16> samples(int(seconds * rate));
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(0.3 * 32767 * std::sin(2.0 * M_PI * frequency * i / rate));
    return wav(samples, rate);
}

void serveTone(FakeService &service, const QString &path, double seconds, double frequency,
               int throttleBytesPerSec)
{
    service.setFile(path, wav(seconds, frequency), "audio/x-wav", throttleBytesPerSec);
}

void install(FakeService &service, const QList<Station> &stations, int tracksPerStation, double seconds)
{
    service.setRoute(catalogPath(), catalog(stations));
    // Steps the hue by 97 degrees per station, 0, 97, 194, so that neighbouring stations get
    // clearly different pictures.
    int n = 0;
    for (const Station &s : stations) {
        service.setFile(picturePath(s.picture), picture(QColor::fromHsv((n * 97) % 360, 200, 220)), "image/png");
        const QList<Track> list = sampleTracks(s.id, tracksPerStation);
        service.setRoute(stationPath(s.id), tracks(list));
        for (const Track &t : list) {
            // Ids that follow each other sound different: 5070 leaves 2 on division by 7 and plays
            // 440 Hz, 5071 plays 495 Hz.
            serveTone(service, t.path, seconds, 330.0 + 55.0 * (t.id % 7));
            // Tracks of one station share a homeId, so from the second track on this replaces the
            // picture with an identical one.
            service.setFile(authorPicturePath(t.homeId), picture(QColor(40, 120, 200), 120), "image/jpeg");
        }
        ++n;
    }
}

} // namespace FakeRadio

#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

class FakeService;

// The radio side of the fake service: the station catalogue, a station's
// track list, station and uploader pictures, and the comparison player's
// sample list, as the service writes them.
//
//   FakeRadio::install(service, FakeRadio::sampleStations());
//
// Stateless apart from the routes it sets; any thread.
namespace FakeRadio {

struct Station
{
    int id;
    QString name;
    QString picture;   // path below the image host, e.g. "radio/7.png"
    int likes;
};

struct Track
{
    qint64 id;         // the service's ids are 64-bit
    QString name;
    QString path;      // play path below the media host
    QString time;      // "03:25"
    QString homeId;    // uploader's home id
    QString uploader;
};

struct Sample
{
    QString name;
    QString low;       // address of the 64K version
    QString high;      // address of the 320K version
    QString time;
};

// Paths of the documents.
QString catalogPath();                       // "/xml/morenDianTai.xml"
QString stationPath(int stationId);          // "/xml/diantai<id>.xml"
QString samplesPath();                       // "/xml/tiyan320.xml"
QString collectRadioPath();                  // "/SC_dianTan.asp"
QString addTrackPath();                      // "/qiv_add_dj.asp"
QString folderListPath();                    // "/qiv_load_folder.asp"
QString authorPicturePath(const QString &homeId);   // "/Pic120/<id>.jpg"
// The served path of a station picture path.
QString picturePath(const QString &picture);

QByteArray catalog(const QList<Station> &stations);
QByteArray tracks(const QList<Track> &tracks);
QByteArray samples(const QList<Sample> &samples);
// A small PNG of one colour.
QByteArray picture(const QColor &colour, int size = 39);
// The image as PNG bytes.
QByteArray png(const QImage &image);

// Three stations with pictures.
QList<Station> sampleStations();
// Tracks 5001.. of station id, playing tone files under "/radio/".
QList<Track> sampleTracks(int stationId, int n);

// Serves the catalogue, each station's pictures and, for every station, its
// track list and the tracks' tone files (seconds long each).
void install(FakeService &service, const QList<Station> &stations, int tracksPerStation = 4,
             double seconds = 6.0);
// 16-bit mono PCM samples at rate as a WAV file.
QByteArray wav(const QVector<qint16> &samples, quint32 rate);
// A WAV tone served at path.
void serveTone(FakeService &service, const QString &path, double seconds, double frequency = 440.0,
               int throttleBytesPerSec = 0);

} // namespace FakeRadio

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The demo service's sample content: its tracks (each a tune made by
// DemoTones), radio stations, the demo member's favourites folders and the
// account a newcomer signs in with. Fixed data; any thread.
namespace DemoCatalogue {

struct Track
{
    int id;
    QString name;
    QString uploader;
    QString homeId;      // the uploader's home id
    int seconds;
    int price;           // DJ coins for the 320K download; 64K is free
    int likes;
};

struct Station
{
    int id;
    QString name;
    int likes;
    QList<int> tracks;
};

struct Folder
{
    int id;
    QString name;
    QList<int> tracks;
};

// The account of the demo: name and password a newcomer types.
QString accountName();       // "demo"
QString accountPassword();   // "demo"

const QList<Track> &tracks();
const QList<Station> &stations();
const QList<Folder> &folders();
// The track of id; null when the demo has none.
const Track *track(int id);

// Paths as the service writes them, below the media hosts.
QString playPath(const Track &track);        // "demo/<id>.wav"
QString downloadPath(const Track &track);    // "demo/320k/sonvi-demo-<id>.wav"
QString stationPicture(const Station &station);   // "radio/<id>.png", below the image host
QString playTime(const Track &track);        // "mm:ss"
QString fileSize(const Track &track);        // megabytes, one decimal

// The script the demo pages read the catalogue from ("var DEMO = {...};").
QByteArray pageData();

} // namespace DemoCatalogue

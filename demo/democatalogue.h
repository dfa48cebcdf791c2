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
    int flacPrice;       // DJ coins for the lossless download; 0: none offered
    QString tuiJian;     // the work class of the price records ("2": VIP members only)
};

struct Station
{
    int id;
    QString name;
    int likes;
    QList<int> tracks;
    // Its tracks are listed but their streams are not served: the station
    // whose stream fails.
    bool offAir = false;
};

struct Folder
{
    int id;
    QString name;
    QList<int> tracks;
};

// A member the demo knows, with the balances it starts with.
struct Account
{
    QString name;
    QString password;
    bool vip;
    int djCoins;
    int gold;
};

// The account of the demo: name and password a newcomer types.
QString accountName();       // "demo"
QString accountPassword();   // "demo"

// Every member the demo knows: the VIP demo account first, then "guest"
// (not a VIP) and "broke" (not a VIP, one DJ coin), passwords as names.
const QList<Account> &accounts();
// The member of name and password; null when the demo has none.
const Account *account(const QString &name, const QString &password);

const QList<Track> &tracks();
// The chart page's tracks: a long page (kChartLength tracks, ids from
// kChartFirstId on), none of them among tracks(); short tunes, so that
// the service holds them all.
constexpr int kChartFirstId = 90101;
constexpr int kChartLength = 120;
const QList<Track> &chart();
// The long favourites folder's tracks (kCollectionLength short tunes, ids
// from kCollectionFirstId on), on no page of the demo: enough for many
// pages of that folder and of the latest favourites.
constexpr int kCollectionFirstId = 90301;
constexpr int kCollectionLength = 320;
const QList<Track> &collection();
const QList<Station> &stations();
const QList<Folder> &folders();
// The track of id, on the home page, the chart or in the long favourites
// folder; null when the demo has none.
const Track *track(int id);

// Paths as the service writes them, below the media hosts.
QString playPath(const Track &track);        // "demo/<id>.wav"
QString downloadPath(const Track &track);    // "demo/320k/sonvi-demo-<id>.wav"
QString flacPath(const Track &track);        // "demo/flac/sonvi-demo-<id>.wav"
QString stationPicture(const Station &station);   // "radio/<id>.png", below the image host
QString playTime(const Track &track);        // "mm:ss"
QString fileSize(const Track &track);        // megabytes, one decimal
QString flacFileSize(const Track &track);    // megabytes the lossless file would take

// The script the demo pages read the catalogue from ("var DEMO = {...};").
QByteArray pageData();

} // namespace DemoCatalogue

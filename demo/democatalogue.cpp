/*
 * Holds the demo's accounts, tracks, stations and folders as constant lists, and derives from them
 * the paths, times and sizes the service writes. Each list is a function-local static, built on
 * the first call and handed out by reference, so the pointers from account() and track() stay
 * valid until the program ends and belong to the catalogue, not the caller. The chart and the long
 * collection are generated by trackSeries(), and folders() takes its third folder's ids from
 * collection(). pageData() turns the home tracks, the chart, the stations and the demo account
 * into one script for the pages; folders and the collection stay out of it.
 */
#include "democatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace DemoCatalogue {

namespace {

// Bytes a second of the tunes as served (22050 Hz, 16-bit, mono).
constexpr double kBytesPerSecond = 22050 * 2;

// A long run of short tracks named "<prefix> 001" on, from the three DJs in
// turn; ranked, the first has the most likes and each next one fewer.
QList<Track> trackSeries(int firstId, int count, const QString &prefix, bool ranked)
{
    // The order ties each name to its home id, 301 + index, and must agree with the ids written
    // out in tracks().
    const QString djs[] = {QStringLiteral("DJ 小宇"), QStringLiteral("DJ 阿福"), QStringLiteral("DJ 晴天")};
    QList<Track> made;
    for (int n = 0; n < count; ++n) {
        const int dj = n % 3;
        // For the chart, n = 1 gives id 90102, number "002", DJ 阿福 with home id 302, and 120 - 1 =
        // 119 likes; the last track still has 1. The number is padded to three digits, which
        // covers both series.
        made << Track{firstId + n, QStringLiteral("%1 %2").arg(prefix).arg(n + 1, 3, 10, QLatin1Char('0')), djs[dj],
                      QString::number(301 + dj), 8, 1, ranked ? count - n : 0, 0, QStringLiteral("1")};
    }
    return made;
}

} // namespace

// accounts() and pageData() both take the name and password from here, so the pair the pages
// receive is one that account() accepts.
QString accountName()
{
    return QStringLiteral("demo");
}

QString accountPassword()
{
    return QStringLiteral("demo");
}

const QList<Account> &accounts()
{
    static const QList<Account> list{
        {accountName(), accountPassword(), true, 100, 50},
        {QStringLiteral("guest"), QStringLiteral("guest"), false, 30, 5},
        {QStringLiteral("broke"), QStringLiteral("broke"), false, 1, 0},
    };
    return list;
}

// Both fields must match exactly, letter case included.
const Account *account(const QString &name, const QString &password)
{
    for (const Account &a : accounts()) {
        if (a.name == name && a.password == password)
            return &a;
    }
    return nullptr;
}

// The initialisers are positional, and a swap of two neighbouring numbers would still compile.
// After the home id come seconds, price, likes and lossless price: 90003 lasts 56 s, costs 3
// coins, has 240 likes and costs 6 coins in lossless.
const QList<Track> &tracks()
{
    // Lossless files come with three tracks; the two of work class "2" are
    // for VIP members only, the first of them in lossless too.
    // The program takes a music id of 5 to 10 digits for a track of the
    // service; a shorter one is a local file, which the favourites and
    // download buttons refuse.
    static const QList<Track> list{
        {90001, QStringLiteral("晨光序曲 (演示混音)"), QStringLiteral("DJ 小宇"), QStringLiteral("301"), 48, 2, 126, 0,
         QStringLiteral("1")},
        {90002, QStringLiteral("霓虹心跳"), QStringLiteral("DJ 阿福"), QStringLiteral("302"), 42, 2, 88, 0,
         QStringLiteral("1")},
        {90003, QStringLiteral("午夜车载串烧"), QStringLiteral("DJ 小宇"), QStringLiteral("301"), 56, 3, 240, 6,
         QStringLiteral("2")},
        {90004, QStringLiteral("慢摇时光"), QStringLiteral("DJ 晴天"), QStringLiteral("303"), 45, 2, 61, 5,
         QStringLiteral("1")},
        {90005, QStringLiteral("海风 House"), QStringLiteral("DJ 阿福"), QStringLiteral("302"), 50, 2, 97, 4,
         QStringLiteral("1")},
        {90006, QStringLiteral("雨夜 Deep"), QStringLiteral("DJ 晴天"), QStringLiteral("303"), 40, 1, 35, 0,
         QStringLiteral("1")},
        {90007, QStringLiteral("派对进行曲"), QStringLiteral("DJ 小宇"), QStringLiteral("301"), 52, 3, 180, 0,
         QStringLiteral("2")},
        {90008, QStringLiteral("节拍练习曲"), QStringLiteral("DJ 晴天"), QStringLiteral("303"), 36, 1, 12, 0,
         QStringLiteral("1")},
    };
    return list;
}

// Ids run from 90101 to 90220, and those of collection() from 90301 to 90620. The ranges must stay
// apart, because track() returns the first match it meets.
const QList<Track> &chart()
{
    static const QList<Track> list = trackSeries(kChartFirstId, kChartLength, QStringLiteral("热榜舞曲"), true);
    return list;
}

const QList<Track> &collection()
{
    static const QList<Track> list =
        trackSeries(kCollectionFirstId, kCollectionLength, QStringLiteral("通宵收藏"), false);
    return list;
}

// Each id listed here must exist in tracks(), since the pages get a station's tracks as bare ids.
// The last value of station 74 is offAir; the others leave it at false, and pageData() does not
// pass it on.
const QList<Station> &stations()
{
    static const QList<Station> list{
        {71, QStringLiteral("劲爆舞曲电台"), 1234, {90003, 90007, 90002, 90001}},
        {72, QStringLiteral("慢摇夜话"), 560, {90004, 90006, 90005}},
        {73, QStringLiteral("DJ 晴天 作品集"), 77, {90004, 90006, 90008}},
        {74, QStringLiteral("信号中断电台"), 3, {90002, 90005}, true},
    };
    return list;
}

const QList<Folder> &folders()
{
    static const QList<Folder> list{
        {1, QStringLiteral("我喜欢的舞曲"), {90001, 90003, 90005}},
        {2, QStringLiteral("车载串烧"), {90002, 90007}},
        {3, QStringLiteral("通宵大合集"), [] {
             // Runs once, while the folder list is being built. The call to collection() builds
             // that list first if need be, so the order in which callers reach the two does not
             // matter.
             QList<int> ids;
             for (const Track &t : collection())
                 ids << t.id;
             return ids;
         }()},
    };
    return list;
}

const Track *track(int id)
{
    // The loop goes over addresses, not copies: the result points into the static list itself, and
    // a pointer into a copied list would dangle after the return.
    for (const QList<Track> *list : {&tracks(), &chart(), &collection()}) {
        for (const Track &t : *list) {
            if (t.id == id)
                return &t;
        }
    }
    return nullptr;
}

QString playPath(const Track &track)
{
    return QStringLiteral("demo/%1.wav").arg(track.id);
}

QString downloadPath(const Track &track)
{
    return QStringLiteral("demo/320k/sonvi-demo-%1.wav").arg(track.id);
}

QString flacPath(const Track &track)
{
    return QStringLiteral("demo/flac/sonvi-demo-%1.wav").arg(track.id);
}

QString stationPicture(const Station &station)
{
    return QStringLiteral("radio/%1.png").arg(station.id);
}

QString playTime(const Track &track)
{
    // Both parts are padded to two digits: 48 s gives "00:48" and 125 s would give "02:05".
    return QStringLiteral("%1:%2")
        .arg(track.seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(track.seconds % 60, 2, 10, QLatin1Char('0'));
}

QString fileSize(const Track &track)
{
    // kBytesPerSecond is a double, so nothing is cut off before the rounding: 48 s is 2,116,800
    // bytes, or 2.02 MB, written "2.0".
    return QString::number(track.seconds * kBytesPerSecond / (1024.0 * 1024.0), 'f', 1);
}

QString flacFileSize(const Track &track)
{
    // The tripling comes before the rounding, so 48 s gives "6.1", not three times the "2.0" of
    // fileSize(). A size comes out even for a track whose flacPrice is 0.
    return QString::number(3 * track.seconds * kBytesPerSecond / (1024.0 * 1024.0), 'f', 1);
}

namespace {

// Keeps the order of the list, so the chart reaches the pages already ranked. The lossless price
// is not among the fields.
QJsonArray trackArray(const QList<Track> &list)
{
    QJsonArray trackList;
    for (const Track &t : list) {
        trackList.append(QJsonObject{{QStringLiteral("id"), t.id},
                                     {QStringLiteral("name"), t.name},
                                     {QStringLiteral("path"), playPath(t)},
                                     {QStringLiteral("time"), playTime(t)},
                                     {QStringLiteral("size"), fileSize(t)},
                                     {QStringLiteral("uploader"), t.uploader},
                                     {QStringLiteral("homeId"), t.homeId},
                                     {QStringLiteral("tuiJian"), t.tuiJian},
                                     {QStringLiteral("likes"), t.likes},
                                     {QStringLiteral("price"), t.price}});
    }
    return trackList;
}

} // namespace

QByteArray pageData()
{
    QJsonArray stationList;
    for (const Station &s : stations()) {
        QJsonArray ids;
        for (int id : s.tracks)
            ids.append(id);
        stationList.append(QJsonObject{{QStringLiteral("id"), s.id},
                                       {QStringLiteral("name"), s.name},
                                       {QStringLiteral("picture"), stationPicture(s)},
                                       {QStringLiteral("likes"), s.likes},
                                       {QStringLiteral("tracks"), ids}});
    }
    const QJsonObject data{{QStringLiteral("tracks"), trackArray(tracks())},
                           {QStringLiteral("chart"), trackArray(chart())},
                           {QStringLiteral("stations"), stationList},
                           {QStringLiteral("account"),
                            QJsonObject{{QStringLiteral("name"), accountName()},
                                        {QStringLiteral("password"), accountPassword()}}}};
    // The JSON is UTF-8 and holds Chinese names, so the page has to read the script in that
    // encoding.
    return "var DEMO = " + QJsonDocument(data).toJson(QJsonDocument::Compact) + ";\n";
}

} // namespace DemoCatalogue

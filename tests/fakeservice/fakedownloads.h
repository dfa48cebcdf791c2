#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class FakeService;

// The service's side of buying tracks: the price answers of one and of
// several tracks, the download-address answer in each of the ways the
// service answers (and fails), and the bought media files, so that a
// purchase downloads for real from the fake service.
//
//   FakeDownloads::servePrices(service, false, {{"down320", FakeDownloads::price(12345, "夜店")}});
//   FakeDownloads::serveAddress(service, FakeDownloads::Accepted, {FakeDownloads::bought(12345, "2016/a.mp3")});
//   FakeDownloads::serveMedia(service, "2016/a.mp3", bytes, false);
//
// Stateless; every answer goes through the service's routes, files and
// failures, so requests are recorded as usual. Any thread.
class FakeDownloads
{
public:
    FakeDownloads() = delete;

    struct Price
    {
        int id = 0;
        QString name;
        QString fileSize;
        QString tuiJian;
        QString downBi;
        QString downCount;
        QString pingPuTu;
    };
    // One price record and the answer group it stands in: "down320",
    // "down64" or "downSQ".
    struct Offer
    {
        QString group;
        Price price;
    };
    struct Bought
    {
        int id = 0;
        QString downloadUrl;
        QString name;
        QString fileSize;
    };

    enum Mode {
        Accepted,     // backValue 1, the bought tracks
        Refused,      // backValue 0, "DJ币不足，请充值。", new balances
        LoginError,   // backValue 0, "登录出错，请重新登录。", balances that must not be taken
        NoPlant,      // backValue 1, no track record
        UnknownId,    // backValue 1, one record of a track nobody asked for
        Late,         // accepted, but only after the reader's time-out
        ServerError   // status 500
    };

    static QString singlePricePath() { return QStringLiteral("/download_loadSingle.asp"); }
    static QString batchPricePath() { return QStringLiteral("/download_loadMore.asp"); }
    static QString addressPath() { return QStringLiteral("/download2.asp"); }

    static Price price(int id, const QString &name, const QString &tuiJian = QStringLiteral("1"),
                       const QString &downBi = QStringLiteral("2"), const QString &fileSize = QStringLiteral("8.5"));
    static Bought bought(int id, const QString &downloadUrl, const QString &name = QString());

    static QByteArray priceAnswer(const QList<Offer> &offers);
    static QByteArray addressAnswer(Mode mode, const QList<Bought> &tracks, const QString &djbi,
                                    const QString &jinbi, const QString &hyvip);

    static void servePrices(FakeService &service, bool batch, const QList<Offer> &offers);
    // Balances of the answer: DJ coins "88", gold "6", VIP "1" (the login
    // error answer carries "-1", "-1", "-1").
    static void serveAddress(FakeService &service, Mode mode, const QList<Bought> &tracks, int lateMs = 11000);
    // The file of a bought track where the media servers of the download
    // tests live: "/low/" for 64 kbps, "/high/" for the rest.
    static void serveMedia(FakeService &service, const QString &downloadUrl, const QByteArray &data, bool low,
                           int throttleBytesPerSec = 0);
};

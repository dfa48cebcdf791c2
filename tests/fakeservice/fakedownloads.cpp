/*
 * Builds price and download-address answers as XML and puts them, with the media files, on a fake
 * service. The price and bought helpers fill records with defaults, priceAnswer and addressAnswer
 * turn records into a body, and the serve functions attach the result to a path. A mode takes
 * effect in two places: addressAnswer picks the code, text and tracks, while serveAddress picks
 * the balances and the failure of the path.
 */
#include "fakedownloads.h"

#include "fakeanswers.h"
#include "fakeservice.h"

FakeDownloads::Price FakeDownloads::price(int id, const QString &name, const QString &tuiJian, const QString &downBi,
                                          const QString &fileSize)
{
    Price p;
    p.id = id;
    p.name = name;
    p.tuiJian = tuiJian;
    p.downBi = downBi;
    p.fileSize = fileSize;
    // downCount and pingPuTu have no parameter of their own; id 12345 gives "tupu/12345.png". A
    // test that needs other values can change the returned struct.
    p.downCount = QStringLiteral("42");
    p.pingPuTu = QStringLiteral("tupu/%1.png").arg(id);
    return p;
}

FakeDownloads::Bought FakeDownloads::bought(int id, const QString &downloadUrl, const QString &name)
{
    Bought b;
    b.id = id;
    b.downloadUrl = downloadUrl;
    // An empty name, which is the default, is filled from the id, so 12345 becomes "track 12345".
    b.name = name.isEmpty() ? QStringLiteral("track %1").arg(id) : name;
    b.fileSize = QStringLiteral("8.5");
    return b;
}

QByteArray FakeDownloads::priceAnswer(const QList<Offer> &offers)
{
    QByteArray content;
    for (const Offer &offer : offers) {
        const Price &p = offer.price;
        const FakeAnswers::Fields fields{{QStringLiteral("ID"), QString::number(p.id)},
                                         {QStringLiteral("DJNAME"), p.name},
                                         {QStringLiteral("FILESIZE"), p.fileSize},
                                         {QStringLiteral("tuiJian"), p.tuiJian},
                                         {QStringLiteral("downBi"), p.downBi},
                                         {QStringLiteral("downCount"), p.downCount},
                                         {QStringLiteral("pingPuTu"), p.pingPuTu}};
        // Each record in a group of its own, so that the order of the
        // answer is kept whatever the groups.
        content += "<" + offer.group.toUtf8() + ">" + FakeAnswers::record(QStringLiteral("PLANT"), fields) + "</"
            + offer.group.toUtf8() + ">";
    }
    return FakeAnswers::document(content);
}

QByteArray FakeDownloads::addressAnswer(Mode mode, const QList<Bought> &tracks, const QString &djbi,
                                        const QString &jinbi, const QString &hyvip)
{
    // Success is the starting point and just two modes replace it, so NoPlant, UnknownId, Late and
    // ServerError carry the same code and text as Accepted.
    QString value = QStringLiteral("1");
    QString info = QStringLiteral("扣币成功，已加入下载。");
    if (mode == Refused) {
        value = QStringLiteral("0");
        info = QStringLiteral("DJ币不足，请充值。");
    } else if (mode == LoginError) {
        value = QStringLiteral("0");
        info = QStringLiteral("登录出错，请重新登录。");
    }
    QByteArray content = FakeAnswers::element(QStringLiteral("backValue"), value)
        + FakeAnswers::element(QStringLiteral("backInfo"), info) + FakeAnswers::element(QStringLiteral("HYVIP"), hyvip)
        + FakeAnswers::element(QStringLiteral("DJbi"), djbi) + FakeAnswers::element(QStringLiteral("JinBi"), jinbi);
    // A copy is edited, so the caller's list stays as it was. UnknownId drops the tracks passed in
    // and lists id 987654 instead, so a test must not ask for that id in this mode.
    QList<Bought> listed = tracks;
    if (mode == NoPlant || mode == Refused || mode == LoginError)
        listed.clear();
    if (mode == UnknownId)
        listed = {bought(987654, QStringLiteral("2016/unknown.mp3"))};
    // qAsConst keeps the loop from detaching the list, which may still share its data with tracks.
    for (const Bought &b : qAsConst(listed)) {
        content += FakeAnswers::record(QStringLiteral("PLANT"), {{QStringLiteral("ID"), QString::number(b.id)},
                                                                 {QStringLiteral("DJNAME"), b.name},
                                                                 {QStringLiteral("FILESIZE"), b.fileSize},
                                                                 {QStringLiteral("downloadURL"), b.downloadUrl}});
    }
    return FakeAnswers::document(content, QStringLiteral("root"));
}

void FakeDownloads::servePrices(FakeService &service, bool batch, const QList<Offer> &offers)
{
    service.setRoute(batch ? batchPricePath() : singlePricePath(), priceAnswer(offers));
}

void FakeDownloads::serveAddress(FakeService &service, Mode mode, const QList<Bought> &tracks, int lateMs)
{
    const bool loginError = mode == LoginError;
    service.setRoute(addressPath(),
                     addressAnswer(mode, tracks, loginError ? QStringLiteral("-1") : QStringLiteral("88"),
                                   loginError ? QStringLiteral("-1") : QStringLiteral("6"),
                                   loginError ? QStringLiteral("-1") : QStringLiteral("1")));
    // Late and ServerError differ from Accepted only in the failure set here, not in the body. The
    // last branch sets None so that a failure from an earlier call does not carry over to this
    // one.
    if (mode == Late)
        service.setFailure(addressPath(), FakeService::Delay, lateMs);
    else if (mode == ServerError)
        service.setFailure(addressPath(), FakeService::Status, 500);
    else
        service.setFailure(addressPath(), FakeService::None);
}

void FakeDownloads::serveMedia(FakeService &service, const QString &downloadUrl, const QByteArray &data, bool low,
                               int throttleBytesPerSec)
{
    service.setFile((low ? QStringLiteral("/low/") : QStringLiteral("/high/")) + downloadUrl, data,
                    "audio/mpeg", throttleBytesPerSec);
}

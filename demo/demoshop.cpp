#include "demoshop.h"

#include "democatalogue.h"
#include "fakeanswers.h"
#include "fakedownloads.h"
#include "fakeservice.h"

namespace {

const QString kVip = QStringLiteral("1");

QList<const DemoCatalogue::Track *> tracksOf(const QString &ids)
{
    QList<const DemoCatalogue::Track *> list;
    const QStringList parts = ids.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (const DemoCatalogue::Track *track = DemoCatalogue::track(part.trimmed().toInt()))
            list << track;
    }
    return list;
}

} // namespace

DemoShop::DemoShop(FakeService &service, const QString &base)
    : m_service(service), m_base(base)
{
}

void DemoShop::install()
{
    m_service.setResponder(QStringLiteral("/HY_logon.asp"),
                           [this](const RecordedRequest &request, FakeReply *reply) { return signIn(request, reply); });
    m_service.setRoute(QStringLiteral("/HY_reg.asp"),
                       FakeAnswers::catalog({{QStringLiteral("backValue"), QStringLiteral("0")},
                                             {QStringLiteral("backInfo"),
                                              QStringLiteral("演示服务不开放注册，请用演示账号 %1 登录。")
                                                  .arg(DemoCatalogue::accountName())}}));
    m_service.setResponder(FakeDownloads::singlePricePath(), [this](const RecordedRequest &request, FakeReply *reply) {
        return prices(request, reply, false);
    });
    m_service.setResponder(FakeDownloads::batchPricePath(), [this](const RecordedRequest &request, FakeReply *reply) {
        return prices(request, reply, true);
    });
    m_service.setResponder(FakeDownloads::addressPath(), [this](const RecordedRequest &request, FakeReply *reply) {
        return purchase(request, reply);
    });
}

bool DemoShop::isAccount(const RecordedRequest &request)
{
    return request.queryValue(QStringLiteral("HYname")) == DemoCatalogue::accountName()
        && request.queryValue(QStringLiteral("HYpwd")) == DemoCatalogue::accountPassword();
}

bool DemoShop::signIn(const RecordedRequest &request, FakeReply *reply)
{
    if (!isAccount(request)) {
        reply->body = FakeAnswers::catalog(
            {{QStringLiteral("backValue"), QStringLiteral("0")},
             {QStringLiteral("backInfo"), QStringLiteral("用户名或密码不对。演示账号是 %1，密码 %2。")
                                              .arg(DemoCatalogue::accountName(), DemoCatalogue::accountPassword())}});
        return true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    reply->body = FakeAnswers::catalog({{QStringLiteral("backValue"), QStringLiteral("1")},
                                        {QStringLiteral("backInfo"), QStringLiteral("登录成功。")},
                                        {QStringLiteral("HYname"), DemoCatalogue::accountName()},
                                        {QStringLiteral("HYpwd"), DemoCatalogue::accountPassword()},
                                        {QStringLiteral("HYVIP"), kVip},
                                        {QStringLiteral("VIPdate"), QStringLiteral("2099-12-31")},
                                        {QStringLiteral("DJbi"), QString::number(m_djCoins)},
                                        {QStringLiteral("JinBi"), QString::number(m_gold)},
                                        {QStringLiteral("homeImg"), m_base + QStringLiteral("/Pic120/300.jpg")},
                                        {QStringLiteral("homeID"), QStringLiteral("300")},
                                        {QStringLiteral("HYzhuchedate"), QStringLiteral("2024-01-01")}});
    return true;
}

bool DemoShop::prices(const RecordedRequest &request, FakeReply *reply, bool batch)
{
    QList<FakeDownloads::Offer> offers;
    for (const DemoCatalogue::Track *track : tracksOf(request.queryValue(QStringLiteral("id")))) {
        FakeDownloads::Price price = FakeDownloads::price(track->id, track->name, QStringLiteral("1"),
                                                          QString::number(track->price), DemoCatalogue::fileSize(*track));
        price.downCount = QString::number(track->likes * 3);
        price.pingPuTu.clear();
        offers << FakeDownloads::Offer{QStringLiteral("down320"), price};
        // The batch dialog buys 320K only and shows every record as a row of
        // its own: a 64K record would list the track twice.
        if (batch)
            continue;
        price.downBi = QStringLiteral("0");
        offers << FakeDownloads::Offer{QStringLiteral("down64"), price};
    }
    reply->body = FakeDownloads::priceAnswer(offers);
    return true;
}

bool DemoShop::purchase(const RecordedRequest &request, FakeReply *reply)
{
    if (!isAccount(request)) {
        reply->body = FakeDownloads::addressAnswer(FakeDownloads::LoginError, {}, QStringLiteral("-1"),
                                                   QStringLiteral("-1"), QStringLiteral("-1"));
        return true;
    }
    const QList<const DemoCatalogue::Track *> bought = tracksOf(request.queryValue(QStringLiteral("id")));
    int cost = 0;
    QList<FakeDownloads::Bought> addresses;
    for (const DemoCatalogue::Track *track : bought) {
        cost += track->price;
        FakeDownloads::Bought entry = FakeDownloads::bought(track->id, DemoCatalogue::downloadPath(*track), track->name);
        entry.fileSize = DemoCatalogue::fileSize(*track);
        addresses << entry;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool enough = cost <= m_djCoins;
    if (enough)
        m_djCoins -= cost;
    reply->body = FakeDownloads::addressAnswer(enough ? FakeDownloads::Accepted : FakeDownloads::Refused, addresses,
                                               QString::number(m_djCoins), QString::number(m_gold), kVip);
    return true;
}

/*
 * Balances and passwords are copied from the demo accounts, and install() then ties request paths
 * to handlers that fill in the reply and return true. Sign-in, password change and purchase all
 * begin with accountOf(), which takes the lock and releases it before returning. The handlers lock
 * m_mutex again afterwards; it is not recursive, so accountOf() must not be called with it held.
 * Price answers need no member and no lock, as they read only the catalogue.
 */
#include "demoshop.h"

#include "democatalogue.h"
#include "fakeanswers.h"
#include "fakedownloads.h"
#include "fakeservice.h"

namespace {

QString vipText(const DemoCatalogue::Account &account)
{
    return account.vip ? QStringLiteral("1") : QStringLiteral("0");
}

// Work classes a member who is not a VIP may not buy.
bool vipOnly(const QString &tuiJian)
{
    // Codes are compared as whole strings, so "2" is VIP-only while "1", "02" or an empty code is
    // open to everyone.
    static const QStringList codes{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                   QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("12"),
                                   QStringLiteral("13")};
    return codes.contains(tuiJian);
}

// Turns a comma-separated id list into catalogue tracks, keeping order and repeats. In "7, 8,,7"
// the gap is skipped and the blank trimmed, and track 7 comes twice if the catalogue has it; ids
// it does not know are dropped silently. Text that is no number is looked up as id 0.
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
    // The maps hold the state that changes, so a purchase or a new password leaves the catalogue's
    // accounts as they were. No lock is needed, since no responder exists yet.
    for (const DemoCatalogue::Account &account : DemoCatalogue::accounts()) {
        m_balances.insert(account.name, Balance{account.djCoins, account.gold});
        m_passwords.insert(account.name, account.password);
    }
}

void DemoShop::install()
{
    // The responders capture this, so they may run only while the shop exists.
    m_service.setResponder(QStringLiteral("/HY_logon.asp"),
                           [this](const RecordedRequest &request, FakeReply *reply) { return signIn(request, reply); });
    m_service.setResponder(changePasswordPath(), [this](const RecordedRequest &request, FakeReply *reply) {
        return changePassword(request, reply);
    });
    // A fixed answer is enough here because registration depends on nothing in the request;
    // backValue "0" marks a refusal, as it does for sign-in.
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

QString DemoShop::changePasswordPath()
{
    return QStringLiteral("/demo_changePwd.asp");
}

const DemoCatalogue::Account *DemoShop::accountOf(const RecordedRequest &request)
{
    const QString name = request.queryValue(QStringLiteral("HYname"));
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto password = m_passwords.constFind(name);
    // The end test has to come first, as an end iterator must not be dereferenced. The comparison
    // uses the map and not the catalogue's password, so the old password stops working once
    // changePassword() has stored a new one.
    if (password == m_passwords.cend() || *password != request.queryValue(QStringLiteral("HYpwd")))
        return nullptr;
    for (const DemoCatalogue::Account &account : DemoCatalogue::accounts()) {
        if (account.name == name)
            return &account;
    }
    return nullptr;
}

bool DemoShop::changePassword(const RecordedRequest &request, FakeReply *reply)
{
    const DemoCatalogue::Account *account = accountOf(request);
    const QString next = request.queryValue(QStringLiteral("newPwd"));
    // A change needs the right current password and a new one that is not empty; both failures
    // share one answer and leave the map untouched.
    const bool changed = account && !next.isEmpty();
    if (changed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_passwords.insert(account->name, next);
    }
    reply->body = FakeAnswers::catalog(
        {{QStringLiteral("backValue"), changed ? QStringLiteral("1") : QStringLiteral("0")},
         {QStringLiteral("backInfo"), changed ? QStringLiteral("密码已修改。") : QStringLiteral("用户名或密码不对。")}});
    return true;
}

bool DemoShop::signIn(const RecordedRequest &request, FakeReply *reply)
{
    const DemoCatalogue::Account *account = accountOf(request);
    if (!account) {
        reply->body = FakeAnswers::catalog(
            {{QStringLiteral("backValue"), QStringLiteral("0")},
             {QStringLiteral("backInfo"), QStringLiteral("用户名或密码不对。演示账号是 %1，密码 %2。")
                                              .arg(DemoCatalogue::accountName(), DemoCatalogue::accountPassword())}});
        return true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const Balance balance = m_balances.value(account->name);
    // The password sent back is read from the map, so it stays right after a change. A member who
    // is not a VIP gets an empty VIPdate.
    reply->body = FakeAnswers::catalog({{QStringLiteral("backValue"), QStringLiteral("1")},
                                        {QStringLiteral("backInfo"), QStringLiteral("登录成功。")},
                                        {QStringLiteral("HYname"), account->name},
                                        {QStringLiteral("HYpwd"), m_passwords.value(account->name)},
                                        {QStringLiteral("HYVIP"), vipText(*account)},
                                        {QStringLiteral("VIPdate"),
                                         account->vip ? QStringLiteral("2099-12-31") : QString()},
                                        {QStringLiteral("DJbi"), QString::number(balance.djCoins)},
                                        {QStringLiteral("JinBi"), QString::number(balance.gold)},
                                        {QStringLiteral("homeImg"), m_base + QStringLiteral("/Pic120/300.jpg")},
                                        {QStringLiteral("homeID"), QStringLiteral("300")},
                                        {QStringLiteral("HYzhuchedate"), QStringLiteral("2024-01-01")}});
    return true;
}

bool DemoShop::prices(const RecordedRequest &request, FakeReply *reply, bool batch)
{
    QList<FakeDownloads::Offer> offers;
    for (const DemoCatalogue::Track *track : tracksOf(request.queryValue(QStringLiteral("id")))) {
        // This record is the template for each grade. Appending an offer copies it, so later edits
        // do not reach offers already in the list.
        FakeDownloads::Price price = FakeDownloads::price(track->id, track->name, track->tuiJian,
                                                          QString::number(track->price), DemoCatalogue::fileSize(*track));
        // The download count is made up from the likes: 40 likes show as 120 downloads.
        price.downCount = QString::number(track->likes * 3);
        price.pingPuTu.clear();
        offers << FakeDownloads::Offer{QStringLiteral("down320"), price};
        // The batch dialog buys 320K only and shows every record as a row of
        // its own: a 64K record would list the track twice.
        if (batch)
            continue;
        // The same test as in purchase(), so lossless is offered only where it can be bought. The
        // copy is taken before the price is set to "0" for the 64K offer below.
        if (track->flacPrice > 0) {
            FakeDownloads::Price flac = price;
            flac.downBi = QString::number(track->flacPrice);
            flac.fileSize = DemoCatalogue::flacFileSize(*track);
            offers << FakeDownloads::Offer{QStringLiteral("downSQ"), flac};
        }
        // The free grade keeps the work class, which names the badge, and
        // is open to every member all the same.
        price.downBi = QStringLiteral("0");
        offers << FakeDownloads::Offer{QStringLiteral("down64"), price};
    }
    reply->body = FakeDownloads::priceAnswer(offers);
    return true;
}

// Works in two passes: the loop adds up the cost and collects addresses without changing anything,
// then the whole order is either paid and recorded or refused. One refused track therefore refuses
// all of them.
bool DemoShop::purchase(const RecordedRequest &request, FakeReply *reply)
{
    const DemoCatalogue::Account *account = accountOf(request);
    if (!account) {
        // Without a member there are no balances or VIP state to report, so "-1" fills their
        // places.
        reply->body = FakeDownloads::addressAnswer(FakeDownloads::LoginError, {}, QStringLiteral("-1"),
                                                   QStringLiteral("-1"), QStringLiteral("-1"));
        return true;
    }
    // "sq" asks for the lossless files; anything else (the batch dialog
    // sends nothing) for 320K.
    const bool lossless = request.queryValue(QStringLiteral("yz")) == QLatin1String("sq");
    const QList<const DemoCatalogue::Track *> bought = tracksOf(request.queryValue(QStringLiteral("id")));
    QString refusal;
    int cost = 0;
    QList<FakeDownloads::Bought> addresses;
    QStringList grades; // the track and grade of each bought file
    // Held to the end, so that checking the balance, taking the coins and recording the grades
    // count as one step.
    std::lock_guard<std::mutex> lock(m_mutex);
    QSet<QString> &owned = m_owned[account->name];
    for (const DemoCatalogue::Track *track : bought) {
        // The loop goes on after a refusal, so with several refused tracks the last one's message
        // is sent. For a single track the VIP rule comes before the missing lossless file.
        if (!account->vip && vipOnly(track->tuiJian))
            refusal = QStringLiteral("您还不是VIP会员，不能下载精品、原创、大赛的作品，请先升级VIP会员后再下载。");
        else if (lossless && track->flacPrice <= 0)
            refusal = QStringLiteral("这首音乐没有无损音质。");
        // A track bought before in the same grade comes again for nothing,
        // as the purchase dialogs tell the member.
        const QString grade = QStringLiteral("%1/%2").arg(track->id).arg(lossless ? QStringLiteral("sq")
                                                                                   : QStringLiteral("320k"));
        // owned covers earlier purchases and grades covers repeats within this request: ids "7,7"
        // at 5 coins cost 5, not 10. The key includes the grade, so owning 320K does not make
        // lossless free.
        if (!owned.contains(grade) && !grades.contains(grade))
            cost += lossless ? track->flacPrice : track->price;
        grades << grade;
        FakeDownloads::Bought entry = FakeDownloads::bought(
            track->id, lossless ? DemoCatalogue::flacPath(*track) : DemoCatalogue::downloadPath(*track), track->name);
        entry.fileSize = lossless ? DemoCatalogue::flacFileSize(*track) : DemoCatalogue::fileSize(*track);
        addresses << entry;
    }
    Balance &balance = m_balances[account->name];
    // An earlier refusal keeps its message. A cost equal to the balance passes: 5 coins pay for 5
    // and leave 0.
    if (refusal.isEmpty() && cost > balance.djCoins)
        refusal = QStringLiteral("DJ币不足，请充值。");
    if (refusal.isEmpty()) {
        balance.djCoins -= cost;
        for (const QString &grade : qAsConst(grades))
            owned.insert(grade);
    }
    // Read after the deduction, so an accepted purchase reports the new balance and a refused one
    // the unchanged balance.
    const QString djCoins = QString::number(balance.djCoins);
    const QString gold = QString::number(balance.gold);
    if (!refusal.isEmpty()) {
        // The addresses gathered in the loop are left out of a refusal; the balances and VIP state
        // still go back to the member.
        reply->body = FakeAnswers::document(FakeAnswers::element(QStringLiteral("backValue"), QStringLiteral("0"))
                                                + FakeAnswers::element(QStringLiteral("backInfo"), refusal)
                                                + FakeAnswers::element(QStringLiteral("HYVIP"), vipText(*account))
                                                + FakeAnswers::element(QStringLiteral("DJbi"), djCoins)
                                                + FakeAnswers::element(QStringLiteral("JinBi"), gold),
                                            QStringLiteral("root"));
        return true;
    }
    reply->body =
        FakeDownloads::addressAnswer(FakeDownloads::Accepted, addresses, djCoins, gold, vipText(*account));
    return true;
}

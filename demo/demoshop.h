#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>

namespace DemoCatalogue {
struct Account;
}
class FakeService;
struct FakeReply;
struct RecordedRequest;

// The demo's members and what they spend. It answers the sign-in (the
// demo's accounts only; registration is closed), the price questions of one
// track (320K, lossless where the track has it, and 64K) and of several
// (320K only, the one grade the batch dialog buys, one record a track), and
// the purchases: a purchase of 320K or lossless tracks takes their price in
// DJ coins from the member's balance (a track bought before in the same
// grade comes again for nothing) and hands out the download addresses of
// the demo's files, or is refused when the coins run short, when a
// member who is not a VIP asks for a VIP-only track, or when the track has
// no lossless file. A member may change his password
// (changePasswordPath(), with HYname, HYpwd and newPwd), as on the online
// service's member pages, so that the program meets a password changed
// elsewhere. Balances, passwords and purchases live as long as the demo
// service.
//
// Threads: made and installed on the main thread; the answers run on the
// service thread and take m_mutex for the balances, the passwords and
// what each member owns.
class DemoShop
{
public:
    // base: the service's own address, for the member's picture.
    DemoShop(FakeService &service, const QString &base);
    DemoShop(const DemoShop &) = delete;
    DemoShop &operator=(const DemoShop &) = delete;

    void install();

    static QString changePasswordPath();

private:
    bool signIn(const RecordedRequest &request, FakeReply *reply);
    bool prices(const RecordedRequest &request, FakeReply *reply, bool batch);
    bool purchase(const RecordedRequest &request, FakeReply *reply);
    bool changePassword(const RecordedRequest &request, FakeReply *reply);
    // The member of the request's name and current password; null when none.
    const DemoCatalogue::Account *accountOf(const RecordedRequest &request);

    struct Balance
    {
        int djCoins = 0;
        int gold = 0;
    };

    FakeService &m_service;
    QString m_base;
    std::mutex m_mutex;              // guards the balances, passwords and purchases
    QHash<QString, Balance> m_balances;   // by member name
    QHash<QString, QString> m_passwords;  // current password by member name
    QHash<QString, QSet<QString>> m_owned; // "id/grade" bought, by member name
};

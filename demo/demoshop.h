#pragma once

#include <QString>

#include <mutex>

class FakeService;
struct FakeReply;
struct RecordedRequest;

// The demo account and what it spends. It answers the sign-in (the demo
// account only; registration is closed), the price questions of one track
// (320K and 64K) and of several (320K only, the one grade the batch
// dialog buys, one record a track), and the purchases: a purchase of 320K tracks takes their
// price in DJ coins from the account's balance and hands out the download
// addresses of the demo's files, or is refused when the coins run short.
// The balance lives as long as the demo service.
//
// Threads: made and installed on the main thread; the answers run on the
// service thread and take m_mutex for the balance.
class DemoShop
{
public:
    // base: the service's own address, for the member's picture.
    DemoShop(FakeService &service, const QString &base);
    DemoShop(const DemoShop &) = delete;
    DemoShop &operator=(const DemoShop &) = delete;

    void install();

private:
    bool signIn(const RecordedRequest &request, FakeReply *reply);
    bool prices(const RecordedRequest &request, FakeReply *reply, bool batch);
    bool purchase(const RecordedRequest &request, FakeReply *reply);
    static bool isAccount(const RecordedRequest &request);

    FakeService &m_service;
    QString m_base;
    std::mutex m_mutex;   // guards the balances
    int m_djCoins = 100;
    int m_gold = 50;
};

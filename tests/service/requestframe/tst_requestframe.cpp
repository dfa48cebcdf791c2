// The blocking request frame: what it sends, what it hands back, and how
// the reply time-out ends a request that takes too long.

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "../servicetestsupport.h"
#include "fakeservice.h"
#include "qmmp.h"
#include "service/qreplytimeout.h"
#include "service/servicerequest.h"

// Sends real requests through ServiceRequest::get() to a fake service in the same process and
// checks the answer's flags, its body and the time taken. init() puts back a 700 ms time-out and
// the route /a.xml before every case and row, because several cases change them. A case then sets
// a route or a failure, makes the blocking call and looks at the result, in some cases also at the
// requests the service recorded. One group checks the time-out value alone, as taken from the
// environment and the INI file.
class tst_RequestFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
    }
    void init()
    {
        // Set again every time, because realTimeOutIsTenSeconds(), timeOutSetting() and
        // quickAnswerLeavesNoTimerBehind() leave another value behind.
        ServiceTest::shortTimeout(700);
        m_service.clearFailures();
        m_service.clearRequests();
        m_service.setRoute(QStringLiteral("/a.xml"), QByteArrayLiteral("<a>1</a>"));
    }

    void sendsGetAndReturnsTheWholeBody()
    {
        // The escaped ampersand is the point of this address: decoded on the way, it would split
        // the value of y and start a new parameter.
        const ServiceAnswer answer = ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/a.xml?x=1&y=%26b"));
        QVERIFY(answer.ok);
        QVERIFY(answer.complete);
        QCOMPARE(answer.body, QByteArrayLiteral("<a>1</a>"));

        const QList<RecordedRequest> requests = m_service.requestsFor(QStringLiteral("/a.xml"));
        // Exactly one request, so nothing was sent twice; the check also guards the index used
        // below.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArrayLiteral("GET"));
        // The address is sent as the caller encoded it.
        QCOMPARE(requests[0].rawTarget, QByteArrayLiteral("/a.xml?x=1&y=%26b"));
        QCOMPARE(requests[0].queryValue(QStringLiteral("y")), QStringLiteral("&b"));
        QCOMPARE(requests[0].headers.value("content-type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
    }

    void outcomes_data()
    {
        // "param" is the status code for an error status and the delay in milliseconds for a slow
        // answer. Every row with ok false also expects an empty body.
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("param");
        QTest::addColumn<QByteArray>("routeBody");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("body");

        const QByteArray xml = "<CATALOG><backValue>1</backValue></CATALOG>";
        // The body would read as a success if it were handed on, so it has to be dropped together
        // with the error status.
        QTest::newRow("error status with a body is not read") << int(FakeService::Status) << 500 << xml << false << QByteArray();
        QTest::newRow("not found") << int(FakeService::Status) << 404 << xml << false << QByteArray();
        QTest::newRow("connection refused") << int(FakeService::Refuse) << 0 << xml << false << QByteArray();
        // An empty answer is still a success. The ok flag, not the body, tells it from a failure.
        QTest::newRow("empty body") << int(FakeService::None) << 0 << QByteArray() << true << QByteArray();
        // 200 ms stays well inside the 700 ms set by init().
        QTest::newRow("slow but in time") << int(FakeService::Delay) << 200 << xml << true << xml;
        QTest::newRow("hang ends at the time-out") << int(FakeService::Hang) << 0 << xml << false << QByteArray();
    }
    void outcomes()
    {
        QFETCH(int, failure);
        QFETCH(int, param);
        QFETCH(QByteArray, routeBody);
        QFETCH(bool, ok);
        QFETCH(QByteArray, body);

        m_service.setRoute(QStringLiteral("/b.xml"), routeBody);
        m_service.setFailure(QStringLiteral("/b.xml"), FakeService::Failure(failure), param);
        QElapsedTimer clock;
        clock.start();
        const ServiceAnswer answer = ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/b.xml"));
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.body, body);
        // Far above the 700 ms time-out but below the ten seconds that apply without shortening,
        // so a request that missed the short setting fails here.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void refusesAddressesThatAreNotHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        // Qt's network access can open local files too, so the scheme has to be checked before the
        // request is made.
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/a.xml");
        // The scheme is accepted, but there is no host between the slashes.
        QTest::newRow("no host") << QStringLiteral("http:///a.xml");
        QTest::newRow("no scheme") << QStringLiteral("/a.xml");
    }
    void refusesAddressesThatAreNotHttp()
    {
        QFETCH(QString, address);
        QVERIFY(!ServiceRequest::get(address).ok);
        // A failed connection would also give ok false. The empty record adds that nothing reached
        // the service.
        QVERIFY(m_service.requests().isEmpty());
    }

    // The time-out counts from the send over the whole exchange: a body
    // that keeps trickling in past it is cut, and what arrived is dropped.
    void timeOutCoversTheWholeExchange()
    {
        m_service.setFile(QStringLiteral("/slow.xml"), QByteArray(4000, 'x'), "text/xml", 1000);
        QElapsedTimer clock;
        clock.start();
        const ServiceAnswer answer = ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/slow.xml"));
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!answer.ok);
        QVERIFY(answer.body.isEmpty());
        // The lower limit leaves 50 ms below the 700 ms time-out for timer inaccuracy; the upper
        // one leaves room for a busy machine.
        QVERIFY2(elapsed >= 650 && elapsed < 2500, qPrintable(QString::number(elapsed)));
    }

    // The real value, unshortened: ten seconds.
    void realTimeOutIsTenSeconds()
    {
        // init() has just shortened the time-out, so that has to be undone first. The case then
        // really waits about ten seconds.
        qunsetenv("SONVI_REPLY_TIMEOUT_MS");
        QCOMPARE(QReplyTimeout::timeoutMs(), 10000);
        m_service.setFailure(QStringLiteral("/a.xml"), FakeService::Hang);
        QElapsedTimer clock;
        clock.start();
        const ServiceAnswer answer = ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/a.xml"));
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!answer.ok);
        QVERIFY2(elapsed >= 9900 && elapsed < 12000, qPrintable(QString::number(elapsed)));
    }

    void timeOutSetting_data()
    {
        // An empty "environment" or "ini" means that the setting is absent, not that it is present
        // and empty.
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("expected");
        QTest::newRow("shortened by the environment") << QByteArray("500") << QString() << 500;
        QTest::newRow("shortened by the INI file") << QByteArray() << QStringLiteral("800") << 800;
        QTest::newRow("environment over INI") << QByteArray("300") << QStringLiteral("800") << 300;
        // Zero falls back to the default and does not end requests at once.
        QTest::newRow("zero is ignored") << QByteArray("0") << QString() << 10000;
        QTest::newRow("negative is ignored") << QByteArray("-5") << QString() << 10000;
        // Both sources ask for more than ten seconds and neither is followed: 10000 is the upper
        // limit as well as the default.
        QTest::newRow("never lengthened") << QByteArray("20000") << QStringLiteral("30000") << 10000;
        QTest::newRow("not a number") << QByteArray("soon") << QString() << 10000;
        QTest::newRow("nothing set") << QByteArray() << QString() << 10000;
    }
    void timeOutSetting()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QString, ini);
        QFETCH(int, expected);
        if (environment.isEmpty())
            qunsetenv("SONVI_REPLY_TIMEOUT_MS");
        else
            qputenv("SONVI_REPLY_TIMEOUT_MS", environment);
        {
            // The block ends the life of this object before the time-out is read, since QSettings
            // writes its pending changes at the latest when it is destroyed.
            QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
            if (ini.isEmpty())
                settings.remove(QStringLiteral("Service/reply_timeout_ms"));
            else
                settings.setValue(QStringLiteral("Service/reply_timeout_ms"), ini);
        }
        QCOMPARE(QReplyTimeout::timeoutMs(), expected);
        // Takes the key out again so that later cases are not shortened by it; the time-out itself
        // is set anew by init().
        QSettings(Qmmp::configFile(), QSettings::IniFormat).remove(QStringLiteral("Service/reply_timeout_ms"));
    }

    // The reply is deleted with its pending time-out: a quick answer leaves
    // no timer behind to fire on a dead reply.
    void quickAnswerLeavesNoTimerBehind()
    {
        // Time enough for an answer on a busy machine; the wait then outlasts
        // every time-out a request could have left behind.
        const int timeoutMs = 2000;
        ServiceTest::shortTimeout(timeoutMs);
        for (int i = 0; i < 5; ++i)
            QVERIFY(ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/a.xml")).ok);
        // qWait() runs the event loop, so a forgotten timer would fire here. All five requests
        // began before the wait, and their 2000 ms are over within its 2300 ms.
        QTest::qWait(timeoutMs + 300);
        QVERIFY(ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/a.xml")).ok);
    }

    // While a request waits, the calling thread's other events still run
    // (the sign-in dialogs rely on it on the GUI thread).
    void waitingServesTheThreadsEvents()
    {
        // The answer comes after 400 ms, inside the time-out, and the timer is due after 50 ms. No
        // event loop runs between get() and the check, so the timer can only have fired during the
        // wait.
        m_service.setFailure(QStringLiteral("/a.xml"), FakeService::Delay, 400);
        bool fired = false;
        QTimer::singleShot(50, this, [&fired] { fired = true; });
        QVERIFY(ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/a.xml")).ok);
        QVERIFY(fired);
    }

    // A connection cut inside the body is never handed over as a complete
    // answer, whether or not Qt reports the cut.
    void cutBodyIsNotComplete()
    {
        m_service.setRoute(QStringLiteral("/cut.xml"), QByteArray(2000, 'y'));
        m_service.setFailure(QStringLiteral("/cut.xml"), FakeService::Truncate, 100);
        // Repeated because the outcome may vary from run to run. Either flag may be false, but
        // both must not be true together.
        for (int i = 0; i < 5; ++i) {
            const ServiceAnswer answer = ServiceRequest::get(m_service.baseUrl() + QStringLiteral("/cut.xml"));
            QVERIFY(!(answer.ok && answer.complete));
        }
    }

private:
    QTemporaryDir m_home;
    FakeService m_service;
};

QTEST_GUILESS_MAIN(tst_RequestFrame)
#include "tst_requestframe.moc"

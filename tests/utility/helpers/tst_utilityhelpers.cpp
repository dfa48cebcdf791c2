// The helpers of the utility area that need no window: the computer's
// identities, the pool-job guard, where a member's picture comes from and
// the cores the process may run on.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <sched.h>

#include "utility/cores.h"
#include "utility/globalvariables.h"
#include "utility/machineid.h"
#include "utility/memberpicture.h"
#include "utility/pooljobs.h"

// Checks helpers that work on plain values or on the process itself, so no window is needed. The
// address and picture tests come in pairs: a _data slot fills a table, and the slot it is named
// after runs once per row, fetching columns by the name and type they were added with. Qt Test
// calls initTestCase first, and the cache folder it sets is read back by the picture test. The
// pool-job test holds a real job open with a flag, and the core test narrows its own CPU affinity
// for a moment.
class tst_UtilityHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void networkCardAddress_data();
    void networkCardAddress();
    void pcId_data();
    void pcId();

    void poolJobsStopAndWaitWithBound();

    void pictureAddressRules_data();
    void pictureAddressRules();

    void countsTheCoresItMayRunOn();
};

using Card = MachineId::Card;
// Lets QVariant carry the list, which addColumn and QFETCH need for a column of this type. It has
// to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(QList<MachineId::Card>)

void tst_UtilityHelpers::initTestCase()
{
    // The images cache as start-up names it; nothing here writes into it.
    GlobalVariables::folder_root_images_cache = QStringLiteral("/nonexistent/sonviplayer/images/cache");
}

// Here the card's name counts: eth0, eth0:1 and the Chinese Windows name match, while wlp2s0 does
// not and leaves the fallback standing.
void tst_UtilityHelpers::networkCardAddress_data()
{
    QTest::addColumn<QList<Card>>("cards");
    QTest::addColumn<QString>("expected");

    const Card lo{QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true};
    const Card eth0{QStringLiteral("eth0"), QStringLiteral("52:54:00:12:34:56"), false};
    const Card eth0b{QStringLiteral("eth0:1"), QStringLiteral("52:54:00:ab:cd:ef"), false};
    const Card wlan{QStringLiteral("wlp2s0"), QStringLiteral("a4:4e:31:00:11:22"), false};
    const Card windows{QStringLiteral("本地连接 2"), QStringLiteral("10:20:30:40:50:60"), false};
    const Card odd{QStringLiteral("Network Bridge"), QStringLiteral("00:00:00:00:00:00:00:E0"), false};

    QTest::newRow("nothing matches: fallback") << QList<Card>{wlan} << "NoMAC";
    QTest::newRow("loopback with zero address is skipped") << QList<Card>{lo} << "NoMAC";
    QTest::newRow("eth0 after loopback") << QList<Card>{lo, eth0} << "52:54:00:12:34:56";
    QTest::newRow("the last match wins") << QList<Card>{eth0, wlan, eth0b} << "52:54:00:ab:cd:ef";
    QTest::newRow("a Windows name") << QList<Card>{windows} << "10:20:30:40:50:60";
    // The odd card stands last, so it would win if it were accepted. The answer staying at eth0's
    // address shows that it was passed over.
    QTest::newRow("the tunnel address is skipped") << QList<Card>{eth0, odd} << "52:54:00:12:34:56";
    QTest::newRow("empty address is skipped") << QList<Card>{Card{QStringLiteral("eth0"), QString(), false}}
                                              << "NoMAC";
}

void tst_UtilityHelpers::networkCardAddress()
{
    QFETCH(QList<Card>, cards);
    QFETCH(QString, expected);
    QCOMPARE(MachineId::networkCardAddress(cards, QStringLiteral("NoMAC")), expected);
}

// Unlike networkCardAddress, the name plays no part here and the first usable card wins, so wlp2s0
// beats enp3s0 when it is listed first.
void tst_UtilityHelpers::pcId_data()
{
    QTest::addColumn<QList<Card>>("cards");
    QTest::addColumn<QString>("expected");

    const Card lo{QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true};
    const Card zero{QStringLiteral("dummy0"), QStringLiteral("00:00:00:00:00:00"), false};
    const Card wlan{QStringLiteral("wlp2s0"), QStringLiteral("a4:4e:31:00:11:22"), false};
    const Card eth{QStringLiteral("enp3s0"), QStringLiteral("52:54:00:12:34:56"), false};

    QTest::newRow("no interface: no id") << QList<Card>{} << QString();
    QTest::newRow("first usable card, whatever its name") << QList<Card>{wlan, eth} << "a4:4e:31:00:11:22";
    QTest::newRow("loopback first is skipped") << QList<Card>{lo, eth} << "52:54:00:12:34:56";
    QTest::newRow("all-zero address is skipped") << QList<Card>{zero, wlan} << "a4:4e:31:00:11:22";
    // Cards exist but none is usable, so the id comes from the time passed in: 7:08:09 and 10 ms
    // become "07:08:09.010", with the milliseconds padded to three digits. An empty list gives an
    // empty id instead.
    QTest::newRow("only loopback: the start time") << QList<Card>{lo} << "2024-03-05 07:08:09.010";
}

void tst_UtilityHelpers::pcId()
{
    QFETCH(QList<Card>, cards);
    QFETCH(QString, expected);
    const QDateTime now(QDate(2024, 3, 5), QTime(7, 8, 9, 10));
    QCOMPARE(MachineId::pcId(cards, now), expected);
}

void tst_UtilityHelpers::poolJobsStopAndWaitWithBound()
{
    // The job captures these by reference, so they are declared outside the block and outlive the
    // PoolJobs object, as do the watchers.
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    QFutureWatcher<int> first;
    QFutureWatcher<int> second;
    {
        PoolJobs jobs;
        // The job spins until release is set, so it is certain to be unfinished during the
        // running() check and the first close().
        QVERIFY(jobs.start(&first, [&] {
            while (!release.load())
                QThread::msleep(5);
            ++finished;
            return 7;
        }));
        QCOMPARE(jobs.running(), 1);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!jobs.close(150));              // still running: the bound ends the wait
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(jobs.isClosed());
        QVERIFY(!jobs.start(&second, [] { return 1; }));   // no new job after closing

        release = true;
        // Closing may be repeated after a wait that ran out: with the job released, this call sees
        // it end and returns true.
        QVERIFY(jobs.close(5000));
        QCOMPARE(jobs.running(), 0);
    }
    first.waitForFinished();
    // The result stays readable through the watcher after the PoolJobs object is gone.
    QCOMPARE(first.result(), 7);
    QCOMPARE(finished.load(), 1);
}

void tst_UtilityHelpers::pictureAddressRules_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("http") << "http://img.test/u/bob.jpg" << true << "bob.jpg";
    QTest::newRow("https") << "https://img.test/u/bob.png" << true << "bob.png";
    QTest::newRow("scheme in capitals") << "HTTPS://img.test/u/bob.png" << true << "bob.png";
    QTest::newRow("absolute path") << "/etc/passwd" << false << "passwd";
    QTest::newRow("file address") << "file:///home/x/secret.png" << false << "secret.png";
    QTest::newRow("other scheme") << "ftp://img.test/bob.png" << false << "bob.png";
    QTest::newRow("no host") << "http:///bob.png" << false << "bob.png";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("ends in a slash") << "http://img.test/u/" << true << "";
    QTest::newRow("dot dot") << "http://img.test/u/.." << true << "";
    QTest::newRow("dot") << "http://img.test/u/." << true << "";
    QTest::newRow("backslash") << "http://img.test/u/..\\..\\evil.png" << false << "";
}

void tst_UtilityHelpers::pictureAddressRules()
{
    QFETCH(QString, address);
    QFETCH(bool, remote);
    QFETCH(QString, fileName);
    QCOMPARE(MemberPicture::isRemoteAddress(address), remote);
    QCOMPARE(MemberPicture::cacheFileName(address), fileName);
    const QString path = MemberPicture::cachePath(address);
    // A cache path needs both a remote address and a usable file name; if either is missing, the
    // path must be empty.
    if (remote && !fileName.isEmpty())
        QCOMPARE(path, GlobalVariables::folder_root_images_cache + QLatin1Char('/') + fileName);
    else
        QVERIFY(path.isEmpty());
}

// A process kept to some cores (taskset, a container) counts those, not
// the machine's.
void tst_UtilityHelpers::countsTheCoresItMayRunOn()
{
    cpu_set_t all;
    QCOMPARE(sched_getaffinity(0, sizeof(all), &all), 0);
    const int machine = CPU_COUNT(&all);
    QCOMPARE(usableCores(), machine);
    if (machine < 2)
        QSKIP("one core: nothing to keep the process from");
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first core already allowed, not simply core 0, which a container may have ruled
    // out. With cores 2 and 3 allowed, it picks 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    QCOMPARE(sched_setaffinity(0, sizeof(one), &one), 0);
    const int kept = usableCores();
    // The full mask is restored before kept is compared, because a failing QCOMPARE returns at
    // once and would leave the process on one core.
    QCOMPARE(sched_setaffinity(0, sizeof(all), &all), 0);
    QCOMPARE(kept, 1);
}

QTEST_GUILESS_MAIN(tst_UtilityHelpers)
#include "tst_utilityhelpers.moc"

/*
 * Raises real signals in the test's own process and checks that a watcher reports the first
 * through requested(), with the default action back afterwards. Signal actions belong to the whole
 * process, so a watcher must be destroyed before the next can watch.
 */
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

#include "startup/terminationsignals.h"

namespace {

bool hasDefaultAction(int signalNumber)
{
    // The struct keyword is needed because the function sigaction hides the type's name; the null
    // new action below makes the call a pure query.
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

class tst_TerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalBecomesOneRequest_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // The process lives on and hears of it in its event loop, once; the next
    // such signal would end it at once.
    void signalBecomesOneRequest()
    {
        QFETCH(int, signalNumber);
        TerminationSignals watcher;
        QVERIFY(watcher.isWatching());
        // Must precede the raise: under the default action the signal would end the test program.
        QVERIFY(!hasDefaultAction(signalNumber));
        QSignalSpy requests(&watcher, &TerminationSignals::requested);
        QCOMPARE(::raise(signalNumber), 0);
        // wait() counts only emissions made after it starts, so one made inside raise() would time
        // out here.
        QVERIFY(requests.wait(30000));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().first().toInt(), signalNumber);
        QVERIFY(hasDefaultAction(signalNumber));
    }

    void onlyOneWatcherAtATime()
    {
        {
            // Both watchers die with this block, second before first, so the checks after it find
            // none left.
            TerminationSignals first;
            TerminationSignals second;
            QVERIFY(first.isWatching());
            QVERIFY(!second.isWatching());
            QSignalSpy firstRequests(&first, &TerminationSignals::requested);
            QSignalSpy secondRequests(&second, &TerminationSignals::requested);
            QCOMPARE(::raise(SIGTERM), 0);
            QVERIFY(firstRequests.wait(30000));
            QCOMPARE(secondRequests.size(), 0);
        }
        // Gone, it leaves the default actions and lets the next one watch.
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            QVERIFY(hasDefaultAction(signalNumber));
        TerminationSignals next;
        QVERIFY(next.isWatching());
    }
};

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_terminationsignals.moc"

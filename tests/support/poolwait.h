#pragma once

// Waiting for the program's background jobs instead of for time.
//
// The program runs every request and every slow read as a job on Qt's
// global thread pool and hands the result back to the GUI thread through a
// watcher (see utility/watchedjob.h). A command starts its job before it
// returns, and a job's handler runs when the watcher's posted event is
// delivered. So once the pool is idle and then no posted event is left to
// deliver, everything the commands so far set going has ended: the
// requests have reached the service and been answered, and their handlers
// have run (and started no job of their own). A test that asserts that
// something did not happen asserts it there, not after a pause that a busy
// machine may outlast.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThreadPool>
#include <QtTest>

namespace PoolWait {

namespace Detail {

// Counts the events the application delivers while it is installed. (No
// Q_OBJECT: it only overrides a virtual function.)
class Deliveries : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

// Delivers the events posted to this thread so far; true when there were
// any. Events posted meanwhile (a job that a handler started and that
// ended at once) wait for the next call.
inline bool deliverPosted()
{
    Deliveries deliveries;
    QCoreApplication::instance()->installEventFilter(&deliveries);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::instance()->removeEventFilter(&deliveries);
    return deliveries.count > 0;
}

} // namespace Detail

// True once the pool is idle and every result has been handed back and
// handled; false when timeoutMs passed first.
inline bool drained(int timeoutMs = 30000)
{
    return QTest::qWaitFor(
        [] {
            if (QThreadPool::globalInstance()->activeThreadCount() != 0)
                return false;
            // Nothing ran when the pass began, and only a delivered event
            // starts a job: a pass that delivers nothing leaves nothing
            // running and nothing queued behind it.
            return !Detail::deliverPosted();
        },
        timeoutMs);
}

} // namespace PoolWait

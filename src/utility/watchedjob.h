#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <type_traits>

#include "utility/pooljobs.h"

// Runs a job on Qt's global thread pool and calls handler with its result
// in the thread of context (the GUI thread for a widget) once it has
// finished. Each job gets a watcher of its own, made under context, so jobs
// that overlap each reach their own handler with their own result. The job
// must work on copies only: it may still run after context is gone, and
// then the handler is not called.

namespace WatchedJobDetail {
template <typename Result, typename Handler>
QFutureWatcher<Result> *makeWatcher(QObject *context, Handler handler)
{
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, handler]() {
        watcher->deleteLater();
        if constexpr (std::is_void_v<Result>)
            handler();
        else
            handler(watcher->result());
    });
    return watcher;
}
} // namespace WatchedJobDetail

// A job of a part whose exit waits for its running jobs: it runs through
// jobs, and is counted there. False, and nothing run, once jobs has been
// closed.
template <typename Job, typename Handler>
bool startWatchedJob(PoolJobs &jobs, QObject *context, Job job, Handler handler)
{
    auto *watcher = WatchedJobDetail::makeWatcher<decltype(job())>(context, handler);
    if (!jobs.start(watcher, job)) {
        delete watcher;
        return false;
    }
    return true;
}

// A job nobody waits for at exit (a short request whose answer only
// updates the part that asked): it always starts. The watcher returned
// (owned by context, gone after the handler) is for a caller that must
// settle the job itself.
template <typename Job, typename Handler>
auto *startWatchedJob(QObject *context, Job job, Handler handler)
{
    registerPoolDrainAtExit();
    auto *watcher = WatchedJobDetail::makeWatcher<decltype(job())>(context, handler);
    watcher->setFuture(QtConcurrent::run(job));
    return watcher;
}

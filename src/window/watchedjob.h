#pragma once

#include <QFutureWatcher>
#include <QObject>

#include "window/pooljobs.h"

// Runs job on the global thread pool through jobs, with a watcher of its
// own made under context, and calls handler with the job's result in
// context's thread once it has finished. Jobs that overlap each reach their
// own handler. The job must work on copies only: it may outlive context,
// and then the handler is not called. False, and nothing run, once jobs
// has been closed.
template <typename Job, typename Handler>
bool startWatchedJob(PoolJobs &jobs, QObject *context, Job job, Handler handler)
{
    using Result = decltype(job());
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, handler]() {
        watcher->deleteLater();
        handler(watcher->result());
    });
    if (!jobs.start(watcher, job)) {
        delete watcher;
        return false;
    }
    return true;
}

#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <type_traits>

// Runs job on Qt's global thread pool and calls handler with its result in
// the thread of context (the GUI thread for a widget) once it has finished.
// Each job gets a watcher of its own, so jobs that overlap each reach their
// own handler with their own result. The job must work on copies only: it
// may still run after context is gone, and then the handler is not called.
template <typename Job, typename Handler>
void runPoolJob(QObject *context, Job job, Handler handler)
{
    using Result = decltype(job());
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, handler]() {
        watcher->deleteLater();
        if constexpr (std::is_void_v<Result>)
            handler();
        else
            handler(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(job));
}

#pragma once

#include <QFutureWatcher>
#include <QtConcurrent>

#include <condition_variable>
#include <memory>
#include <mutex>

// Makes the application's destructor wait for the global pool's jobs while
// events are still delivered. Once the destructor has begun, no event
// reaches a pool thread any more (not a reply's end, not a timer), so a job
// still waiting in a local event loop would never end and the destructor
// would wait for the pool forever. Called by whatever starts pool jobs that
// may wait that way; cheap after the first call.
void registerPoolDrainAtExit();

// The thread-pool jobs of one part of the program (start-up requests, cache
// trimming). A job hands its result back through its own future only; it
// never writes into the part that started it, so a job that is still
// running when the part goes away has nobody to write into.
//
// When the part closes (the exit sequence, or its destructor) no new job
// starts, and the running ones are waited for, but only up to a bound: a
// request blocked on an unanswering service must not hold the exit. A job
// left running after the bound only finishes its own work. The destructor
// waits only when nobody closed the part before.
//
// Threads: start() and close() are called on the GUI thread; the counter is
// shared with the jobs through a shared state that outlives the part.
class PoolJobs
{
public:
    PoolJobs();
    ~PoolJobs();
    PoolJobs(const PoolJobs &) = delete;
    PoolJobs &operator=(const PoolJobs &) = delete;

    // Runs job on the global pool and sets its future on watcher. False, and
    // nothing run, once the part has closed.
    template <typename T, typename Fn>
    bool start(QFutureWatcher<T> *watcher, Fn job)
    {
        if (!enter())
            return false;
        std::shared_ptr<State> state = m_state;
        watcher->setFuture(QtConcurrent::run([state, job]() -> T {
            takeOver();
            struct Leave
            {
                std::shared_ptr<State> state;
                ~Leave() { PoolJobs::leave(state); }
            } leave{state};
            return job();
        }));
        return true;
    }

    // Refuses new jobs and waits for the running ones at most timeoutMs.
    // True when none is left running.
    bool close(int timeoutMs);
    bool isClosed() const;
    int running() const;

private:
    struct State
    {
        mutable std::mutex lock;
        std::condition_variable idle;
        int running = 0;
        bool closed = false;
    };

    bool enter();
    // The pool hands a task to a pooled thread under Qt's own lock, which
    // the race checker cannot see; a job's first step shows it that what
    // its starter made before (the state, the copies it captured) comes
    // first: enter() publishes, takeOver() reads.
    static void takeOver();
    static void leave(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
};

#include "utility/pooljobs.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {
// The bound a destructor waits when nobody closed the jobs before.
const int kDestructorWaitMs = 3000;
// Counts the jobs started by every part, to order each job after its start.
std::atomic<unsigned> g_handOvers{0};
}

namespace {
void drainPoolBeforeEventsStop()
{
    QThreadPool::globalInstance()->waitForDone();
}
} // namespace

void registerPoolDrainAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine(drainPoolBeforeEventsStop); });
}

PoolJobs::PoolJobs()
    : m_state(std::make_shared<State>())
{
}

PoolJobs::~PoolJobs()
{
    // A part closed before (the exit sequence) has had its wait already;
    // waiting again would only add to the exit.
    if (!isClosed())
        close(kDestructorWaitMs);
}

bool PoolJobs::enter()
{
    registerPoolDrainAtExit();
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (m_state->closed)
        return false;
    ++m_state->running;
    g_handOvers.fetch_add(1, std::memory_order_release);
    return true;
}

void PoolJobs::takeOver()
{
    g_handOvers.load(std::memory_order_acquire);
}

void PoolJobs::leave(const std::shared_ptr<State> &state)
{
    std::lock_guard<std::mutex> guard(state->lock);
    --state->running;
    if (state->running == 0)
        state->idle.notify_all();
}

bool PoolJobs::close(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    m_state->closed = true;
    return m_state->idle.wait_for(guard, std::chrono::milliseconds(qMax(0, timeoutMs)),
                                  [this] { return m_state->running == 0; });
}

bool PoolJobs::isClosed() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->closed;
}

int PoolJobs::running() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->running;
}

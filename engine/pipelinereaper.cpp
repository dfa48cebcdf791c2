/*
 * Hands each pipeline to a detached thread that stops and frees it, while a process-wide count
 * tracks those unfinished. One mutex guards that count and every call's done flag, and one
 * condition variable wakes all waiters, each checking its own condition.
 */
#include "pipelinereaper.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <gst/gst.h>

namespace {

// Never destroyed: a stuck pipeline's thread may outlive everything else.
struct ReaperState {
    std::mutex mutex;
    std::condition_variable changed;
    int pending = 0;
};

ReaperState &state()
{
    static auto *shared = new ReaperState;
    return *shared;
}

void stopAndFree(GstElement *pipeline)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Clearing the handler also runs its destroy notify, which frees the relay data the playback
    // pipeline attached.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
}

} // namespace

void PipelineReaper::dispose(GstElement *pipeline, std::shared_ptr<void> keepAlive, std::function<void()> before)
{
    stop(pipeline, std::move(keepAlive), 0, std::move(before));
}

bool PipelineReaper::stop(GstElement *pipeline, std::shared_ptr<void> keepAlive, int waitMs,
                          std::function<void()> before)
{
    // Nothing to stop: before is not run and the count stays as it was.
    if (!pipeline)
        return true;
    ReaperState &shared = state();
    // Shared with the work, which may outlive this call.
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        // Counted before the thread starts, so waitForAll() cannot see zero in between.
        ++shared.pending;
    }
    auto work = [pipeline, done, keepAlive = std::move(keepAlive), before = std::move(before)]() mutable {
        if (before)
            before();
        stopAndFree(pipeline);
        keepAlive.reset();
        ReaperState &counts = state();
        {
            std::lock_guard<std::mutex> lock(counts.mutex);
            --counts.pending;
            *done = true;
        }
        counts.changed.notify_all();
    };
    try {
        // The thread gets a copy, so work is still whole for the fallback.
        std::thread(work).detach();
    } catch (const std::system_error &) {
        // No thread to be had: stop it here, as before there was a reaper.
        work();
    }
    std::unique_lock<std::mutex> lock(shared.mutex);
    // With waitMs 0 this is true only if the work has already finished, as after the fallback.
    if (waitMs <= 0)
        return *done;
    return shared.changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&done] { return *done; });
}

int PipelineReaper::pending()
{
    ReaperState &shared = state();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.pending;
}

bool PipelineReaper::waitForAll(int timeoutMs)
{
    ReaperState &shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    // A timeout of 0 checks the count once and returns.
    return shared.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&shared] { return shared.pending == 0; });
}

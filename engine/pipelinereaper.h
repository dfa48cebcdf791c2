#pragma once

#include <functional>
#include <memory>

typedef struct _GstElement GstElement;

// Stops and frees pipelines that may not stop quickly, away from the caller.
//
// A pipeline whose start never finished may have a streaming thread stuck in
// a demuxer or decoder; setting it to NULL waits for that thread. A playing
// one waits for its output, which may hang as long as the sound server does
// (a frozen or vanished server). The reaper does that on a thread of its own
// per pipeline, so that the GUI thread goes on, and one stuck pipeline holds
// up no other.
//
// Threading: dispose() and the waits may be called from any thread. Each
// pipeline's thread sets it to NULL, removes its bus handler, drops the
// reference it was handed and then keepAlive (whatever the pipeline's
// callbacks read, such as a stream feed), in that order.
class PipelineReaper
{
public:
    // Takes over the caller's reference to pipeline. before, when given,
    // runs on the reaper's thread ahead of the stop: for waiting until a
    // state change that another thread has begun is over, so that it cannot
    // come after the stop.
    static void dispose(GstElement *pipeline, std::shared_ptr<void> keepAlive,
                        std::function<void()> before = {});
    // As dispose(), then waits at most waitMs for this pipeline to be freed:
    // true when it was. A pipeline that stops in time thus lets go of its
    // output before the caller goes on (the next track may want the same
    // device); one that does not is left to stop on its own.
    static bool stop(GstElement *pipeline, std::shared_ptr<void> keepAlive, int waitMs,
                     std::function<void()> before = {});
    // Pipelines handed over and not yet freed.
    static int pending();
    // Waits until every pipeline handed over has been freed, at most
    // timeoutMs; false when some are still stopping.
    static bool waitForAll(int timeoutMs);
};

#pragma once

#include <QObject>

// Brings GStreamer up ahead of the first play. gst_init() reads the plug-in
// registry from the user's cache folder, or builds it there when it is
// missing or stale: on a new profile that takes seconds, as every plug-in is
// loaded once to be listed. Then the plug-ins of the playback chain, of the
// service's MP3 tracks and of the output are loaded, so that the first play
// of a run, on a new profile or not, starts about as quickly as later ones.
//
// Threading: expect() and start() may be called from any thread, any number
// of times;
// the work runs once, on a thread of its own, at a lower priority than the
// window's (or, when no thread can be made, in the first waitUntilReady()).
// isReady() and isUnderWay() may be asked from any thread. waitUntilReady()
// blocks its caller until the work is done, doing it in the caller's thread
// when nobody has started it; it never starts a second build. ready() is
// emitted once, from the thread that did the work: connect to it (queued)
// before asking isUnderWay(), so that the end cannot slip between the two.
class EngineWarmUp : public QObject
{
    Q_OBJECT
public:
    static EngineWarmUp *instance();

    // The program starts the work later (once its window is up); until then
    // a play that needs it starts it rather than doing it itself.
    static void expect();
    static void start();
    static bool isReady();
    // Started or expected, and not yet done: a play waits for it rather
    // than doing the work in its own thread.
    static bool isUnderWay();
    static void waitUntilReady();

signals:
    void ready();

private:
    EngineWarmUp() = default;
    static void run();
};

#pragma once

#include <thread>

// Reads fontconfig's configuration (its XML files and the font caches of
// every font folder, a few milliseconds) on a thread of its own, begun
// before the application is made, so that the font database finds it read
// when the first text needs it instead of reading it then.
//
// Made and waited for on one thread. wait() comes before anything asks for
// a font; fontconfig would otherwise read the configuration a second time
// on that thread, which is safe but gains nothing. The destructor waits too.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Waits until the configuration is read; false when fontconfig could
    // not read it (the font database then tries again itself, as without
    // the warm-up).
    bool wait();

private:
    std::thread m_thread;
    bool m_ok = false;
};

#pragma once

#include <thread>

// Reads fontconfig's configuration (its XML files and the font caches of
// every font folder, a few milliseconds) on a thread of its own, begun
// before the application is made, so that the font database finds it read
// when the first text needs it instead of reading it then.
//
// It reads ahead only with three cores or more to run on: with two, the
// reading thread takes as much from the application being made as it saves
// (measured), and the font database reads the configuration itself, as
// without this.
//
// Made and waited for on one thread. wait() comes before anything asks for
// a font; fontconfig would otherwise read the configuration a second time
// on that thread, which is safe but gains nothing. The destructor waits too.
class FontConfigWarmUp
{
public:
    // For the cores this process may run on (usableCores()).
    FontConfigWarmUp();
    // cores: how many the process may run on.
    explicit FontConfigWarmUp(int cores);
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Whether a machine with that many cores reads ahead.
    static bool readsAhead(int cores) { return cores >= 3; }

    // Waits until the configuration is read; false when it was not read
    // ahead or fontconfig could not read it (the font database then reads
    // it itself, as without the warm-up).
    bool wait();

private:
    std::thread m_thread;
    bool m_ok = false;
};

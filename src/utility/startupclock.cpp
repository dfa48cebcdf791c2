#include "utility/startupclock.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the system booted, as the process start time of
// /proc/self/stat counts them.
double bootMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// When this process started, in the same count (clock ticks, so to 10 ms
// on most systems); -1 when /proc cannot tell.
double processStartMs()
{
    FILE *stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return -1;
    char line[1024] = {};
    const size_t read = std::fread(line, 1, sizeof(line) - 1, stat);
    std::fclose(stat);
    line[read] = '\0';
    // The command name may hold spaces: the fields after it follow its ')'.
    const char *rest = std::strrchr(line, ')');
    unsigned long long ticks = 0;
    // Field 22 is the start time; the fields after the name begin at 3.
    if (!rest || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                             &ticks) != 1)
        return -1;
    return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

void StartupClock::mark(const char *what)
{
    static const bool enabled = qEnvironmentVariableIsSet("SONVI_STARTUP_TIMES");
    if (!enabled)
        return;
    static const double start = processStartMs();
    static double last = start;
    const double now = bootMs();
    // The time the process and the thread that marks (the GUI thread) have
    // run on a processor besides: on a busy machine the wall time swings
    // with the other programs, these much less.
    const auto cpuMs = [](clockid_t clock) {
        timespec used{};
        clock_gettime(clock, &used);
        return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
    };
    std::fprintf(stderr, "startup %7.1f ms (+%6.1f, processor %6.1f ms, GUI thread %6.1f ms): %s\n", now - start,
                 now - last, cpuMs(CLOCK_PROCESS_CPUTIME_ID), cpuMs(CLOCK_THREAD_CPUTIME_ID), what);
    std::fflush(stderr);
    last = now;
}

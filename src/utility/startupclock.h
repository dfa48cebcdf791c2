#pragma once

// Marks of the start-up for profiling: with the environment variable
// SONVI_STARTUP_TIMES set, each mark prints the milliseconds since the
// process started and since the mark before, on standard error; without
// it a mark costs a test of a flag.
//
// Threads: the GUI thread only.
namespace StartupClock {

void mark(const char *what);

} // namespace StartupClock

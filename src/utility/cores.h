#pragma once

// The cores this process may run on: its CPU affinity (taskset, a
// container's cpuset), which the machine's core count does not tell; the
// machine's count when the affinity cannot be read, 0 when neither is known.
// Any thread.
int usableCores();

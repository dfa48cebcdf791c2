#include "utility/cores.h"

#include <sched.h>

#include <thread>

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return CPU_COUNT(&set);
    return int(std::thread::hardware_concurrency());
}

#include "startup/heaprelease.h"

// Any C library header says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// One for the GUI thread, one shared by the threads beside it.
constexpr int kArenas = 2;
} // namespace

void HeapRelease::limitArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void HeapRelease::releaseFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

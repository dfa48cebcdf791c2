#pragma once

// Tells whether given blocks of memory were given back by a plain delete:
// for tests of objects without a destructor of their own to watch (plain
// records and lists of them), that must be freed when dropped.
//
// Include it in exactly one source of a test executable: it replaces the
// global operator new and delete (over malloc and free, so that
// AddressSanitizer still sees every block). While armed, the address of
// every block deleted is remembered in a fixed table; nothing allocates
// inside delete. Any thread may delete; the table is filled lock-free.
//
// Under ThreadSanitizer only delete is replaced: its own operator new stays,
// so that a block Qt allocates counts as Qt's. The race checker leaves
// alone what Qt does inside itself (the suppressions tell it so by library),
// and it tells that apart by the caller of the allocation, which this
// file's operator new would otherwise be for every block.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace DeleteWatch {

constexpr int kCapacity = 1 << 16;
inline std::atomic<bool> &armed()
{
    static std::atomic<bool> on{false};
    return on;
}
inline std::atomic<int> &count()
{
    static std::atomic<int> n{0};
    return n;
}
// A slot is taken (count) before it is written, so a reader may find it
// taken and not yet written: the slots are atomic, so that such a read is
// still a whole pointer (what the slot held before), not a race.
inline std::atomic<const void *> *table()
{
    static std::atomic<const void *> seen[kCapacity];
    return seen;
}

inline void noteDelete(const void *block)
{
    if (!block || !armed().load(std::memory_order_acquire))
        return;
    const int slot = count().fetch_add(1, std::memory_order_acq_rel);
    if (slot < kCapacity)
        table()[slot].store(block, std::memory_order_release);
}

// Starts remembering deletes afresh.
inline void arm()
{
    count().store(0, std::memory_order_release);
    armed().store(true, std::memory_order_release);
}

inline void disarm()
{
    armed().store(false, std::memory_order_release);
}

// True when block was deleted since arm().
inline bool wasDeleted(const void *block)
{
    const int n = count().load(std::memory_order_acquire);
    for (int i = 0; i < n && i < kCapacity; ++i) {
        if (table()[i].load(std::memory_order_acquire) == block)
            return true;
    }
    return false;
}

} // namespace DeleteWatch

#if !defined(__SANITIZE_THREAD__)
void *operator new(std::size_t size)
{
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}
#endif
void operator delete(void *block) noexcept
{
    DeleteWatch::noteDelete(block);
    std::free(block);
}
void operator delete[](void *block) noexcept
{
    DeleteWatch::noteDelete(block);
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    DeleteWatch::noteDelete(block);
    std::free(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    DeleteWatch::noteDelete(block);
    std::free(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept
{
    DeleteWatch::noteDelete(block);
    std::free(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    DeleteWatch::noteDelete(block);
    std::free(block);
}

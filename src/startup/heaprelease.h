#pragma once

// The C library's heap, kept lean for a program that spends most of its life
// idle with its window up.
//
// - limitArenas(): glibc gives each thread that allocates while another
//   holds the heap's lock an arena of its own, up to eight per core, and an
//   arena is never given back, even after its thread has ended. The start's
//   short-lived threads (picture decoding, the service's readers, the
//   engine's warm-up) would each leave one holding their freed memory. Two
//   arenas are enough for a GUI thread and the threads beside it. Call first
//   thing in main(), before any thread is made.
// - releaseFreed(): hands the pages the start freed (in every arena) back to
//   the system. Call once the start's work is over; it takes a few hundredths
//   of a millisecond.
//
// Both do nothing where the C library is not glibc.
namespace HeapRelease {
void limitArenas();
void releaseFreed();
} // namespace HeapRelease

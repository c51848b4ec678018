#include "platform/memory_tuning.h"

// Huge pages for ordinary allocations need no request on macOS: buffers keep the system's usual
// pages.
void preferHugePages(void *, std::size_t) {}

// Pages of a buffer read once stay until the buffer is freed.
void releasePages(void *, std::size_t) {}

// Pages get their memory as they are first written.
void backPages(void *, std::size_t) {}

bool backPagesBesideWriters()
{
    return false;
}

// macOS's allocator gives very large blocks back to the system on its own.
void returnLargeBlocksWhenFreed() {}

// A heap without heaps of its own for each thread: nothing is held apart to give back.
void giveFreedMemoryBack() {}

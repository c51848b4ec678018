#include "platform/memory_tuning.h"

#include <windows.h>

namespace {

std::uintptr_t pageBytes()
{
    static const std::uintptr_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return std::uintptr_t(info.dwPageSize);
    }();
    return page;
}

} // namespace

// Huge pages for ordinary allocations need a privilege that users do not have: buffers keep the
// system's usual pages.
void preferHugePages(void *, std::size_t) {}

void releasePages(void *data, std::size_t bytes)
{
    const PageRange pages = wholePagesIn(data, bytes, pageBytes());
    if (pages.end <= pages.first)
        return;
    // Reset pages stay committed, their contents no longer of interest; unlocking pages that
    // are not locked takes them out of the working set. (DiscardVirtualMemory would do both at
    // once, but Wine does not have it.) A refusal leaves them as they were: memory held longer.
    void *const first = reinterpret_cast<void *>(pages.first);
    const SIZE_T size = pages.end - pages.first;
    VirtualAlloc(first, size, MEM_RESET, PAGE_READWRITE);
    VirtualUnlock(first, size);
}

// Windows has no request that gives private pages their memory: each is written once, with what
// it holds.
void backPages(void *data, std::size_t bytes)
{
    const std::uintptr_t page = pageBytes();
    const PageRange pages = wholePagesIn(data, bytes, page);
    for (std::uintptr_t at = pages.first; at < pages.end; at += page) {
        volatile char *const byte = reinterpret_cast<volatile char *>(at);
        *byte = *byte;
    }
}

bool backPagesBesideWriters()
{
    return false;
}

// The Windows heap gives very large blocks back to the system on its own.
void returnLargeBlocksWhenFreed() {}

// A heap without heaps of its own for each thread: nothing is held apart to give back.
void giveFreedMemoryBack() {}

#include "platform/memory_tuning.h"

#ifdef _WIN32
#include <windows.h>
#endif

// Huge pages for ordinary allocations need no request on macOS, and on Windows need a privilege
// that users do not have: buffers keep the system's usual pages.
void preferHugePages(void *, std::size_t) {}

#ifdef _WIN32
void releasePages(void *data, std::size_t bytes)
{
    static const std::uintptr_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return std::uintptr_t(info.dwPageSize);
    }();
    const PageRange pages = wholePagesIn(data, bytes, page);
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
#else
// Pages of a buffer read once stay until the buffer is freed.
void releasePages(void *, std::size_t) {}
#endif

// The Windows heap and macOS's allocator give very large blocks back to the system on their own.
void returnLargeBlocksWhenFreed() {}

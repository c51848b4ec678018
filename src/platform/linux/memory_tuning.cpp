#include "platform/memory_tuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void preferHugePages(void *data, std::size_t bytes)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) * 1024 * 1024;
    const PageRange pages = wholePagesIn(data, bytes, hugePage);
    if (pages.end > pages.first)
        madvise(reinterpret_cast<void *>(pages.first), pages.end - pages.first, MADV_HUGEPAGE);
}

void releasePages(void *data, std::size_t bytes)
{
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const PageRange pages = wholePagesIn(data, bytes, page);
    if (pages.end > pages.first)
        madvise(reinterpret_cast<void *>(pages.first), pages.end - pages.first, MADV_DONTNEED);
}

void backPages(void *data, std::size_t bytes)
{
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const PageRange pages = wholePagesIn(data, bytes, page);
    if (pages.end > pages.first)
        madvise(reinterpret_cast<void *>(pages.first), pages.end - pages.first, MADV_POPULATE_WRITE);
}

bool backPagesBesideWriters()
{
    return true;
}

void returnLargeBlocksWhenFreed()
{
    // glibc raises its bound for mapping blocks apart to the largest block freed so far (up to
    // 32 MiB) and trims its heaps only beyond twice that; fixed bounds keep both small.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

void giveFreedMemoryBack()
{
    malloc_trim(0);
}

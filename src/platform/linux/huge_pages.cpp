/*
 * Advises the kernel on the whole 2 MiB pages inside the buffer, ignoring a refusal.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

void preferHugePages(void *data, std::size_t bytes)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down: a buffer from 3 to 9 MiB gives 4 to 8 MiB.
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

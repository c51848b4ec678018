// Replacement allocation functions for the program: every C++ allocation of 4 MiB or more asks for
// huge pages (preferHugePages), so the large buffers of a location list (the JSON parser's index,
// the records) are filled without a page fault every 4 KiB. The memory comes from malloc, as with
// the standard library's own functions, so its deallocation functions (free) stay as they are.

#include "platform/memory_tuning.h"

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t largeBytes = std::size_t(4) * 1024 * 1024;

void *allocate(std::size_t size)
{
    for (;;) {
        if (void *memory = std::malloc(size == 0 ? 1 : size)) {
            if (size >= largeBytes)
                preferHugePages(memory, size);
            return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void *allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size);
}

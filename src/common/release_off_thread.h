#pragma once

#include "platform/memory_tuning.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// Lets a large value go on a pool thread: freeing a million spaces would stall the thread that
// waits for what comes next (the window, or the list being handed on). Values made on the threads
// that read and ordered a list go back to those threads' heaps, which the allocator would keep
// holding from one load to the next: what is freed is given back to the system.
template<typename T>
void releaseOffThread(T &&value)
{
    auto release = [held = std::forward<T>(value)]() mutable {
        {
            const T released = std::move(held);
        }
        giveFreedMemoryBack();
    };
    (void)QtConcurrent::run(std::move(release));
}

#pragma once

#include "common/parallel_runs.h"
#include "platform/memory_tuning.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Gives a fresh buffer its memory on several threads at once, before one thread fills it. The
// system zeroes every page it hands out; one thread alone waits for tens of thousands of them
// (a million spaces' records are 32 MiB), many share the wait.
inline void backInParallel(void *data, std::size_t bytes)
{
    // The runs meet at multiples of 64 KiB, a whole number of pages whatever their size, so no
    // page is cut between two runs and left out by both.
    constexpr std::uintptr_t grain = 64 * 1024;
    constexpr std::size_t grainsForAThread = (std::size_t(2) << 20) / grain;
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = first + bytes;
    const std::uintptr_t grainsFirst = first & ~(grain - 1);
    const std::size_t grains = (end - grainsFirst + grain - 1) / grain;
    inRuns(grains, runsFor(grains, grainsForAThread), [=](std::size_t, std::size_t from, std::size_t to) {
        const std::uintptr_t runFirst = std::max(first, grainsFirst + from * grain);
        const std::uintptr_t runEnd = std::min(end, grainsFirst + to * grain);
        backPages(reinterpret_cast<void *>(runFirst), runEnd - runFirst);
    });
}

// Room for `count` elements in an empty vector, its memory given on several threads at once, for
// one thread to fill.
template<typename T>
void reserveBacked(std::vector<T> &values, std::size_t count)
{
    values.reserve(count);
    backInParallel(values.data(), count * sizeof(T));
}

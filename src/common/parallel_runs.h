#pragma once

#include "common/run_team.h"

#include <QThread>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// The processors this program may run on (those the system lets it use, not all the machine has),
// as they were when first asked: asking the system each time costs more than a short sort.
inline std::size_t processorCount()
{
    static const std::size_t processors = std::size_t(std::max(1, QThread::idealThreadCount()));
    return processors;
}

// How many threads share `count` items when each thread should have at least `leastEach` of them:
// one for each processor at most, and one alone for a short sequence, for which starting threads
// costs about as much as they save.
inline std::size_t runsFor(std::size_t count, std::size_t leastEach)
{
    return std::clamp<std::size_t>(count / std::max<std::size_t>(leastEach, 1), 1, processorCount());
}

// Calls work(run, from, to) for each of `runs` consecutive, nearly equal runs [from, to) of
// [0, count), all at once: the first on the calling thread, the others on the process's team of
// waiting threads, or on threads of their own while the team serves another caller. Returns once
// every run has ended; a failure of a run is then rethrown, the first run's first.
template<typename Work>
void inRuns(std::size_t count, std::size_t runs, const Work &work)
{
    if (runs <= 1) {
        work(std::size_t(0), std::size_t(0), count);
        return;
    }
    std::vector<std::exception_ptr> failures(runs);
    const auto run = [&](std::size_t index) {
        try {
            work(index, count * index / runs, count * (index + 1) / runs);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    using Run = decltype(run);
    const auto runIndex = [](void *context, std::size_t index) { (*static_cast<const Run *>(context))(index); };
    if (!RunTeam::shared().tryRun(runs, runIndex, const_cast<void *>(static_cast<const void *>(&run)))) {
        std::vector<std::jthread> helpers;
        helpers.reserve(runs - 1);
        for (std::size_t index = 1; index < runs; ++index) {
            try {
                helpers.emplace_back(run, index);
            } catch (const std::system_error &) {
                run(index); // no thread to be had: the run is done here instead
            }
        }
        run(0);
    }
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept waiting for runs of work, so that a parallel step costs a hand-over instead of
// starting and ending a thread for each run: a sort of a million names takes about ten such steps
// in a row, and starting fourteen threads for each cost half a millisecond.
//
// One caller at a time has the team; another caller, or a run that itself asks for runs, is told
// that it is busy and does its runs another way.
class RunTeam {
public:
    // Runs task(context, index) for each index in [0, runs): 0 on the calling thread, the others
    // on the team's threads, and returns once all have returned. False, with nothing run, when the
    // team is busy or has fewer than runs - 1 threads. The task must not throw.
    using Task = void (*)(void *context, std::size_t index);
    bool tryRun(std::size_t runs, Task task, void *context);

    // The team of the process, with a thread for every processor but the caller's, started at the
    // first call.
    static RunTeam &shared();

    explicit RunTeam(std::size_t threads);
    ~RunTeam();
    RunTeam(const RunTeam &) = delete;
    RunTeam &operator=(const RunTeam &) = delete;

private:
    // Where one thread of the team is handed its run of a step. Each has a cache line of its own,
    // so that handing runs to several threads does not make them wait for one another.
    struct alignas(64) Seat {
        std::atomic<bool> handed = false;
        std::mutex lock;
        std::condition_variable woken;
    };

    void serve(std::size_t index);
    static void wake(Seat &seat);
    void wakeAfter(std::size_t index);

    std::atomic<bool> _busy = false;
    std::atomic<bool> _stopping = false;
    // The step under way: written by its caller before its runs are handed out, read by the
    // threads it hands them to.
    Task _task = nullptr;
    void *_context = nullptr;
    std::size_t _runs = 0;
    std::atomic<std::size_t> _unfinished = 0;
    std::mutex _endLock;
    std::condition_variable _ended;
    std::unique_ptr<Seat[]> _seats;
    std::vector<std::thread> _threads;
};

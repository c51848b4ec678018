#include "common/run_team.h"

#include "common/parallel_runs.h"

#include <chrono>

namespace {

// How long a thread looks out for what it waits for before it sleeps: the steps of one parallel
// piece of work follow one another within this, and waking a sleeping thread costs more (on a
// virtual machine, about ten microseconds a thread).
constexpr auto lookOut = std::chrono::microseconds(200);

// Tells the processor that this is a wait: it then spends less and leaves more to a thread that
// shares its core.
inline void pauseToSpin()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Calls ready() until it answers true or the look-out time has passed; its last answer.
template<typename Ready>
bool lookOutFor(const Ready &ready)
{
    const auto until = std::chrono::steady_clock::now() + lookOut;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready())
                return true;
            pauseToSpin();
        }
        if (std::chrono::steady_clock::now() >= until)
            return ready();
    }
}

} // namespace

RunTeam::RunTeam(std::size_t threads) : _seats(std::make_unique<Seat[]>(threads + 1))
{
    _threads.reserve(threads);
    for (std::size_t index = 1; index <= threads; ++index)
        _threads.emplace_back([this, index] { serve(index); });
}

RunTeam::~RunTeam()
{
    _stopping.store(true);
    for (std::size_t index = 1; index <= _threads.size(); ++index)
        wake(_seats[index]);
    for (std::thread &thread : _threads)
        thread.join();
}

// Never destroyed: at the program's end a pool thread may still be in a step, whose runs would
// never end once the team's threads had stopped. The threads end with the process.
RunTeam &RunTeam::shared()
{
    static RunTeam *const team = new RunTeam(processorCount() - 1);
    return *team;
}

// Taking the seat's lock after its run is handed means that a thread about to sleep either sees
// the run when it tests under the lock, or is asleep when woken.
void RunTeam::wake(Seat &seat)
{
    {
        const std::lock_guard guard(seat.lock);
    }
    seat.woken.notify_one();
}

// Waking a sleeping thread takes the waker several microseconds, so each woken thread wakes two
// more, as in a binary heap: a team wakes in a few rounds instead of one thread after another.
void RunTeam::wakeAfter(std::size_t index)
{
    for (std::size_t next = 2 * index + 1; next <= 2 * index + 2 && next < _runs; ++next)
        wake(_seats[next]);
}

bool RunTeam::tryRun(std::size_t runs, Task task, void *context)
{
    if (runs == 0 || runs - 1 > _threads.size() || _busy.exchange(true))
        return false;
    _task = task;
    _context = context;
    _runs = runs;
    _unfinished.store(runs - 1);
    // Last seat first: a thread that sees its run may wake the seats after its own at once, and
    // finds their runs already there.
    for (std::size_t index = runs - 1; index >= 1; --index)
        _seats[index].handed.store(true);
    wakeAfter(0);
    task(context, 0);
    const auto ended = [this] { return _unfinished.load() == 0; };
    if (!lookOutFor(ended)) {
        std::unique_lock guard(_endLock);
        _ended.wait(guard, ended);
    }
    _busy.store(false);
    return true;
}

// A thread of the team: it runs each run handed to it, and waits for the next.
void RunTeam::serve(std::size_t index)
{
    Seat &seat = _seats[index];
    const auto handed = [this, &seat] { return seat.handed.load() || _stopping.load(); };
    for (;;) {
        if (!lookOutFor(handed)) {
            std::unique_lock guard(seat.lock);
            seat.woken.wait(guard, handed);
        }
        if (_stopping.load())
            return;
        seat.handed.store(false);
        wakeAfter(index);
        _task(_context, index);
        // The last to end tells the caller, who may be asleep. The caller may also have seen the
        // count reach zero and gone on to a next step; telling it is then a spurious wake-up.
        if (_unfinished.fetch_sub(1) == 1) {
            const std::lock_guard guard(_endLock);
            _ended.notify_one();
        }
    }
}

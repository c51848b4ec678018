#include "common/parallel_runs.h"
#include "common/run_team.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct RunSeen {
    std::size_t from = 0;
    std::size_t to = 0;
    std::thread::id thread;
    int calls = 0;
};

// Runs `runs` runs of `count` items through inRuns and keeps what each run was given.
std::vector<RunSeen> runsSeen(std::size_t count, std::size_t runs)
{
    std::vector<RunSeen> seen(runs);
    inRuns(count, runs, [&seen](std::size_t run, std::size_t from, std::size_t to) {
        seen[run].from = from;
        seen[run].to = to;
        seen[run].thread = std::this_thread::get_id();
        ++seen[run].calls;
    });
    return seen;
}

// Each run once, the runs in order and without gaps over [0, count), nearly equal, the first on
// the calling thread and each of the others on a thread of its own.
void checkRuns(const std::vector<RunSeen> &seen, std::size_t count, std::thread::id caller = std::this_thread::get_id())
{
    std::size_t next = 0;
    std::vector<std::thread::id> threads;
    for (const RunSeen &run : seen) {
        QCOMPARE(run.calls, 1);
        QCOMPARE(run.from, next);
        QVERIFY(run.to >= run.from);
        QVERIFY(run.to - run.from <= count / seen.size() + 1);
        next = run.to;
        QVERIFY(std::find(threads.begin(), threads.end(), run.thread) == threads.end());
        threads.push_back(run.thread);
    }
    QCOMPARE(next, count);
    QVERIFY(seen.front().thread == caller);
}

// A step that counts its runs, and one whose first run asks the same team for a step from its own
// thread and from another one.
struct Inside {
    RunTeam *team;
    bool refusedHere = false;
    bool refusedElsewhere = false;
    std::atomic<int> innerCalls = 0;
};

void countCall(void *context, std::size_t)
{
    ++static_cast<Inside *>(context)->innerCalls;
}

void askAgain(void *context, std::size_t index)
{
    auto &inside = *static_cast<Inside *>(context);
    if (index != 0)
        return;
    inside.refusedHere = !inside.team->tryRun(2, countCall, &inside);
    std::thread other([&inside] { inside.refusedElsewhere = !inside.team->tryRun(2, countCall, &inside); });
    other.join();
}

} // namespace

class TestParallelRuns : public QObject {
    Q_OBJECT

private slots:
    void everyRunOnceWithItsShare_data()
    {
        QTest::addColumn<std::size_t>("count");
        QTest::addColumn<std::size_t>("runs");
        QTest::newRow("one run") << std::size_t(1000) << std::size_t(1);
        QTest::newRow("two runs") << std::size_t(1001) << std::size_t(2);
        QTest::newRow("a run for every processor") << std::size_t(100003) << processorCount();
        QTest::newRow("more runs than items") << std::size_t(3) << processorCount() + 5;
        // More than the team has threads for: those runs get threads of their own.
        QTest::newRow("more runs than processors") << std::size_t(100003) << processorCount() + 3;
    }
    void everyRunOnceWithItsShare()
    {
        QFETCH(std::size_t, count);
        QFETCH(std::size_t, runs);
        // Twice: the second time the team is already there and waiting.
        for (int round = 0; round < 2; ++round) {
            const std::vector<RunSeen> seen = runsSeen(count, runs);
            QCOMPARE(seen.size(), runs);
            checkRuns(seen, count);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void theFirstFailingRunsFailureIsRethrownAfterAllRuns()
    {
        const std::size_t runs = std::max<std::size_t>(processorCount(), 4);
        std::vector<std::atomic<int>> calls(runs);
        try {
            inRuns(runs * 10, runs, [&calls](std::size_t run, std::size_t, std::size_t) {
                ++calls[run];
                if (run == 3)
                    throw std::runtime_error("third");
                if (run == 1)
                    throw std::logic_error("first");
            });
            QFAIL("no failure came out");
        } catch (const std::logic_error &failure) {
            QCOMPARE(QByteArray(failure.what()), QByteArray("first"));
        }
        for (const std::atomic<int> &count : calls)
            QCOMPARE(count.load(), 1);
    }

    // A team hands out step after step, some with runs that end at once and some with one slow
    // run, so that its threads are at times looking out for work and at times asleep. Every run of
    // every step must be run, once: a thread woken before its run is handed out would sleep
    // through it, and the step would never end.
    void aTeamRunsEveryStepWhetherItsThreadsWaitOrSleep()
    {
        // As many threads as a machine of fifteen processors gives the team: with only a few, a
        // thread woken too early is rare.
        constexpr std::size_t threads = 14;
        RunTeam team(threads);
        std::mt19937 random(7);
        struct Step {
            std::vector<std::atomic<int>> calls = std::vector<std::atomic<int>>(threads + 1);
            std::size_t slowRun = 0;
            std::chrono::microseconds slowFor{0};
        } step;
        const RunTeam::Task task = [](void *context, std::size_t index) {
            auto &step = *static_cast<Step *>(context);
            if (index == step.slowRun)
                std::this_thread::sleep_for(step.slowFor);
            ++step.calls[index];
        };
        for (int number = 0; number < 20000; ++number) {
            const std::size_t runs = 1 + random() % (threads + 1);
            step.slowRun = random() % runs;
            step.slowFor = std::chrono::microseconds(random() % 3 == 0 ? random() % 400 : 0);
            for (std::atomic<int> &calls : step.calls)
                calls = 0;
            QVERIFY(team.tryRun(runs, task, &step));
            for (std::size_t index = 0; index <= threads; ++index)
                QCOMPARE(step.calls[index].load(), index < runs ? 1 : 0);
        }
    }

    // One caller at a time: another caller, or a run asking for runs of its own, is refused and
    // nothing of it is run; a step wider than the team is refused too.
    void aBusyTeamRefusesAndNothingIsRun()
    {
        RunTeam team(3);
        Inside inside{&team};
        QVERIFY(team.tryRun(3, askAgain, &inside));
        QVERIFY(inside.refusedHere);
        QVERIFY(inside.refusedElsewhere);
        QCOMPARE(inside.innerCalls.load(), 0);

        QVERIFY(!team.tryRun(5, countCall, &inside));
        QCOMPARE(inside.innerCalls.load(), 0);
        // Free again once the step has ended.
        QVERIFY(team.tryRun(4, countCall, &inside));
        QCOMPARE(inside.innerCalls.load(), 4);
    }

    // A run that itself asks for runs, and callers on two threads at once, still get every run.
    void runsInsideRunsAndCallersAtOnce()
    {
        const std::size_t runs = std::max<std::size_t>(processorCount(), 3);
        std::vector<std::vector<RunSeen>> nested(runs);
        std::vector<std::thread::id> callers(runs);
        inRuns(runs, runs, [&nested, &callers](std::size_t run, std::size_t, std::size_t) {
            callers[run] = std::this_thread::get_id();
            nested[run] = runsSeen(999, 3);
        });
        for (std::size_t run = 0; run < runs; ++run) {
            checkRuns(nested[run], 999, callers[run]);
            if (QTest::currentTestFailed())
                return;
        }

        std::vector<RunSeen> first, second;
        std::thread other([&second, runs] {
            for (int round = 0; round < 200; ++round)
                second = runsSeen(5000, runs);
        });
        for (int round = 0; round < 200; ++round)
            first = runsSeen(5000, runs);
        other.join();
        checkRuns(first, 5000);
        // The other thread's first run was its own.
        QCOMPARE(second.size(), runs);
        for (const RunSeen &run : second)
            QCOMPARE(run.calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestParallelRuns)
#include "test_parallel_runs.moc"

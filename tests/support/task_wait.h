#pragma once

// Waits for a coroutine in a test, bounded in time, and keeps its failure. QCoro::waitFor is not
// used: when the awaited task throws, it never leaves its event loop.

#include "common/app_exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

template<typename T>
struct TaskOutcome {
    bool finished = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value; // true for a void task that succeeded
    std::exception_ptr failure;

    bool succeeded() const { return finished && !failure; }
    // Whether it failed with an exception of type E (or one derived from it).
    template<typename E>
    bool failedWith() const
    {
        if (!failure)
            return false;
        try {
            std::rethrow_exception(failure);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
    // The failure's text form, or an empty text when there is none.
    QString failureText() const { return failure ? textForm(failure) : QString(); }
};

namespace task_wait_detail {
template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, TaskOutcome<T> &outcome, QEventLoop &loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value = true;
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.finished = true;
    loop.quit();
}
} // namespace task_wait_detail

// Runs the event loop until the task ends or timeoutMs pass; a task still running then is
// reported as not finished.
template<typename T>
TaskOutcome<T> waitForTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    TaskOutcome<T> outcome;
    QEventLoop loop;
    auto runner = task_wait_detail::capture(std::move(task), outcome, loop);
    if (!outcome.finished) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return outcome;
}

// Lets work handed to the global thread pool run to its end, together with what the UI thread
// does with each result, which may hand on more work: a chain of off-thread steps advances one
// step per round, so chains shorter than `rounds` steps have ended when this returns true. False
// when timeoutMs pass first.
inline bool drainOffThreadWork(int rounds = 8, int timeoutMs = 60000)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (int round = 0; round < rounds; ++round) {
        // A step posts its result to the UI thread before it counts as done, so once the pool is
        // idle every result waits in the event queue, ahead of the marker posted now.
        if (!QThreadPool::globalInstance()->waitForDone(int(deadline.remainingTime())))
            return false;
        bool marked = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&marked] { marked = true; }, Qt::QueuedConnection);
        while (!marked) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    return true;
}

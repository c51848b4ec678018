#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

// Whatever a coroutine awaits is made and named first; scripts/check-coroutines says why and
// enforces it.
//
// Runs work on a pool thread and resumes the awaiting coroutine on its own thread with the result.
// A failure thrown by the work is rethrown to the awaiting coroutine as the very same exception,
// so callers catch it by its own type (QFuture alone would only hand on QException subclasses).
template<typename Work>
auto runOffThread(Work work, QThreadPool *pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        auto catching = [work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr{};
            } catch (...) {
                return std::current_exception();
            }
        };
        QFuture<std::exception_ptr> running = QtConcurrent::run(pool, std::move(catching));
        std::exception_ptr failure = co_await std::move(running);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        // The outcome travels behind a shared pointer: QFuture hands out copies, and a large result
        // (a whole location list) must be moved, not copied.
        using Outcome = std::variant<std::exception_ptr, Result>;
        auto catching = [work = std::move(work)]() mutable {
            try {
                return std::make_shared<Outcome>(std::in_place_index<1>, work());
            } catch (...) {
                return std::make_shared<Outcome>(std::in_place_index<0>, std::current_exception());
            }
        };
        QFuture<std::shared_ptr<Outcome>> running = QtConcurrent::run(pool, std::move(catching));
        std::shared_ptr<Outcome> outcome = co_await std::move(running);
        if (outcome->index() == 0)
            std::rethrow_exception(std::get<0>(*outcome));
        co_return std::get<1>(std::move(*outcome));
    }
}

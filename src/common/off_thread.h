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

// Runs work on a pool thread and resumes the awaiting coroutine on its own thread with the result.
// A failure thrown by the work is rethrown to the awaiting coroutine as the very same exception,
// so callers catch it by its own type (QFuture alone would only hand on QException subclasses).
template<typename Work>
auto runOffThread(Work work, QThreadPool *pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<Work>>
{
    // Each lambda is named before co_await: GCC 12 destroys the captures of a lambda made inside
    // an awaited expression twice. Callers must do the same with the work they pass in.
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        auto guarded = [work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr{};
            } catch (...) {
                return std::current_exception();
            }
        };
        std::exception_ptr failure = co_await QtConcurrent::run(pool, std::move(guarded));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        // The outcome travels behind a shared pointer: QFuture hands out copies, and a large result
        // (a whole location list) must be moved, not copied.
        using Outcome = std::variant<std::exception_ptr, Result>;
        auto guarded = [work = std::move(work)]() mutable {
            try {
                return std::make_shared<Outcome>(std::in_place_index<1>, work());
            } catch (...) {
                return std::make_shared<Outcome>(std::in_place_index<0>, std::current_exception());
            }
        };
        auto outcome = co_await QtConcurrent::run(pool, std::move(guarded));
        if (outcome->index() == 0)
            std::rethrow_exception(std::get<0>(*outcome));
        co_return std::get<1>(std::move(*outcome));
    }
}

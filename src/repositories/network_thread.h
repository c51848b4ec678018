#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

// Whatever a coroutine awaits is made and named first: see scripts/check-coroutines.

// An object living on the thread every backend call runs on: a thread of the client's own with
// its event loop, started at the first call and stopped when the application object is
// destroyed. Qt does the work of a reply on the thread of its manager (reading it, decompressing a
// compressed body as it arrives), which takes the UI thread for hundreds of milliseconds in a
// large answer; on this thread it never holds up the screen.
QObject &networkThreadContext();

namespace network_thread_detail {

template<typename Result>
using Outcome = std::variant<std::exception_ptr, Result>;

// Runs on the network thread: makes the call, awaits it and hands its result, or its failure, to the
// promise. start is kept in this frame until the call has ended: when it is a coroutine lambda, its
// captures live in it, not in the call's frame. Nobody awaits this task; it ends, and frees the
// call's objects on their own thread, right after.
template<typename Result>
QCoro::Task<> deliver(std::shared_ptr<QPromise<std::shared_ptr<Outcome<Result>>>> promise,
                      std::function<QCoro::Task<Result>()> start)
{
    std::shared_ptr<Outcome<Result>> outcome;
    try {
        QCoro::Task<Result> call = start();
        Result result = co_await std::move(call);
        outcome = std::make_shared<Outcome<Result>>(std::in_place_index<1>, std::move(result));
    } catch (...) {
        outcome = std::make_shared<Outcome<Result>>(std::in_place_index<0>, std::current_exception());
    }
    promise->addResult(std::move(outcome));
    promise->finish();
}

} // namespace network_thread_detail

// Starts the coroutine that start() makes on the network thread and resumes the awaiting coroutine
// on its own thread with the result; a failure is rethrown there as the very same exception.
// start is called on the network thread and kept there until its call has ended.
template<typename Result>
QCoro::Task<Result> runOnNetworkThread(std::function<QCoro::Task<Result>()> start)
{
    using Outcome = network_thread_detail::Outcome<Result>;
    auto promise = std::make_shared<QPromise<std::shared_ptr<Outcome>>>();
    QFuture<std::shared_ptr<Outcome>> done = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        &networkThreadContext(),
        [promise, start = std::move(start)] { network_thread_detail::deliver<Result>(promise, start); },
        Qt::QueuedConnection);
    std::shared_ptr<Outcome> outcome = co_await std::move(done);
    if (outcome->index() == 0)
        std::rethrow_exception(std::get<0>(*outcome));
    co_return std::get<1>(std::move(*outcome));
}

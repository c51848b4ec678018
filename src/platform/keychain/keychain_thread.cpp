#include "platform/keychain/keychain_thread.h"

#include "common/own_thread.h"
#include "platform/store_error.h"

#include <QCoreApplication>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// What the waits share. Never destroyed: threads may still wait while the process exits.
struct Waits {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
};

Waits &waits()
{
    static auto *shared = new Waits;
    return *shared;
}

QObject &keychainContext();

void stopKeychainThread()
{
    {
        const std::lock_guard lock(waits().mutex);
        waits().closed = true;
    }
    waits().changed.notify_all();
    // A job stuck in a keyring that never answers does not hold up the exit (at most 5 s).
    stopOwnThread(keychainContext());
}

QObject &keychainContext()
{
    static QObject *context = [] {
        QObject *object = startOwnThread(QStringLiteral("keychain"));
        qAddPostRoutine(stopKeychainThread);
        return object;
    }();
    return *context;
}

[[noreturn]] void throwClosing()
{
    throw StoreError("Armazenamento protegido indisponível: o aplicativo está sendo encerrado");
}

} // namespace

void runOnKeychainThread(std::function<void(std::function<void()> finished)> start)
{
    Waits &shared = waits();
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.closed)
            throwClosing();
    }
    // Shared with the job, which may end after this call has given up waiting for it.
    auto ended = std::make_shared<bool>(false);
    auto finished = [ended] {
        {
            const std::lock_guard lock(waits().mutex);
            *ended = true;
        }
        waits().changed.notify_all();
    };
    QMetaObject::invokeMethod(
        &keychainContext(), [start = std::move(start), finished] { start(finished); }, Qt::QueuedConnection);

    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock, [&] { return *ended || shared.closed; });
    if (!*ended)
        throwClosing();
}

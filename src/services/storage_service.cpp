#include "services/storage_service.h"

#include "common/off_thread.h"
#include "platform/key_value_store.h"
#include "platform/protected_store.h"

#include <QThreadPool>

namespace {

const std::string authTokenKey = "authToken";

// One worker thread for every store operation of the process: the protected store may block
// (disk, keyring), and one thread keeps the read-change-write of overlapping saves in order.
QThreadPool &storeThread()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

StorageService::StorageService(std::shared_ptr<ProtectedStore> storage) : _storage(std::move(storage)) {}

std::shared_ptr<ProtectedStore> StorageService::defaultStorage()
{
    return openDefaultProtectedStore();
}

QCoro::Task<> StorageService::saveToken(QString token)
{
    // Named before co_await: see scripts/check-coroutines.
    auto work = [storage = _storage, value = token.toStdString()] { KeyValueStore(*storage).set(authTokenKey, value); };
    QCoro::Task<> saving = runOffThread(std::move(work), &storeThread());
    co_await std::move(saving);
}

QCoro::Task<std::optional<QString>> StorageService::getToken()
{
    auto work = [storage = _storage] { return KeyValueStore(*storage).get(authTokenKey); };
    QCoro::Task<std::optional<std::string>> reading = runOffThread(std::move(work), &storeThread());
    const std::optional<std::string> value = co_await std::move(reading);
    if (!value)
        co_return std::nullopt;
    co_return QString::fromStdString(*value);
}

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
    // The work is made before co_await: GCC 12 destroys the captures of a lambda made inside the
    // awaited expression twice.
    auto work = [storage = _storage, value = token.toStdString()] { KeyValueStore(*storage).set(authTokenKey, value); };
    co_await runOffThread(std::move(work), &storeThread());
}

QCoro::Task<std::optional<QString>> StorageService::getToken()
{
    auto work = [storage = _storage] { return KeyValueStore(*storage).get(authTokenKey); };
    const std::optional<std::string> value = co_await runOffThread(std::move(work), &storeThread());
    if (!value)
        co_return std::nullopt;
    co_return QString::fromStdString(*value);
}

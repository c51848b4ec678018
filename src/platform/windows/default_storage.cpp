/*
 * Gives StorageService a fresh DpapiFileStore, owned through the returned shared pointer.
 */
#include "services/storage_service.h"

#include "platform/windows/dpapi_file_store.h"

std::shared_ptr<ProtectedStore> StorageService::defaultStorage()
{
    return std::make_shared<DpapiFileStore>();
}

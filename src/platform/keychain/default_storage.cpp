/*
 * Gives StorageService a new KeychainStore on each call, all reaching the same keyring entry.
 */
#include "services/storage_service.h"

#include "platform/keychain/keychain_store.h"

std::shared_ptr<ProtectedStore> StorageService::defaultStorage()
{
    return std::make_shared<KeychainStore>();
}

/*
 * Makes a KeychainStore with its default names; the keyring is first contacted by read, write or
 * remove.
 */
#include "platform/protected_store.h"

#include "platform/keychain/keychain_store.h"

std::shared_ptr<ProtectedStore> openDefaultProtectedStore()
{
    return std::make_shared<KeychainStore>();
}

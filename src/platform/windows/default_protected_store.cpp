/*
 * Each call makes a new store object, yet all use the same file of the user.
 */
#include "platform/protected_store.h"

#include "platform/windows/dpapi_file_store.h"

std::shared_ptr<ProtectedStore> openDefaultProtectedStore()
{
    return std::make_shared<DpapiFileStore>();
}

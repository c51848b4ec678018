#pragma once

#include "platform/protected_store.h"

// The protected store on Windows: one file, UloVant\store.dat in the user's roaming
// application-data folder, whose whole content is the blob protected for the current user by
// CryptProtectData. Opening the store touches no file. Free of Qt, so that it cross-compiles with
// mingw-w64 and its checks run under Wine.
class DpapiFileStore : public ProtectedStore {
public:
    std::optional<std::string> read() override;
    void write(const std::string &bytes) override;
    void remove() override;
};

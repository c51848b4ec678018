#pragma once

#include "platform/protected_store.h"
#include "platform/store_error.h"

#include <mutex>
#include <optional>
#include <string>

// A protected store held in memory, for tests that need a token but not the keyring.
class MemoryStore : public ProtectedStore {
public:
    std::optional<std::string> read() override
    {
        std::lock_guard lock(_mutex);
        if (_failing)
            throw StoreError("memory store unavailable");
        return _bytes;
    }
    void write(const std::string &bytes) override
    {
        std::lock_guard lock(_mutex);
        if (_failing)
            throw StoreError("memory store unavailable");
        _bytes = bytes;
    }
    void remove() override
    {
        std::lock_guard lock(_mutex);
        _bytes.reset();
    }

    // Makes every later read and write fail, as an unreachable keyring would.
    void setFailing(bool failing)
    {
        std::lock_guard lock(_mutex);
        _failing = failing;
    }
    std::optional<std::string> bytes()
    {
        std::lock_guard lock(_mutex);
        return _bytes;
    }

private:
    std::mutex _mutex;
    std::optional<std::string> _bytes;
    bool _failing = false;
};

#pragma once

#include <memory>
#include <optional>
#include <string>

// The operating system's protected per-user storage for one blob: the whole content of the
// application's key-value store (its JSON text, UTF-8). Implementations are synchronous and may
// block; StorageService calls them on a worker thread, never on the UI thread.
class ProtectedStore {
public:
    virtual ~ProtectedStore() = default;

    // The stored bytes, or none when nothing is stored. Throws StoreDamagedError when something
    // is stored that cannot be turned back into bytes (KeyValueStore then removes it), and
    // StoreError for any other failure.
    virtual std::optional<std::string> read() = 0;
    // Replaces the stored bytes whole. Throws StoreError.
    virtual void write(const std::string &bytes) = 0;
    // Removes the stored bytes; removing nothing is fine. Throws StoreError.
    virtual void remove() = 0;
};

// The protected store of this operating system, opened with its default options. Each system's
// folder under platform/ defines it; CMake builds the one of the target system.
std::shared_ptr<ProtectedStore> openDefaultProtectedStore();

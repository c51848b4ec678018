#pragma once

#include <optional>
#include <string>

class ProtectedStore;

// The store's entries: one JSON object of text members kept as the protected blob's whole content.
// Every operation reads the blob anew. A blob that is damaged (see StoreDamagedError) is removed
// and the operation fails with that error, so the next operation finds an empty store. Free of
// Qt (see store_error.h).
class KeyValueStore {
public:
    explicit KeyValueStore(ProtectedStore &blob);

    // The text under key, or none when absent. Members whose value is not text are ignored.
    std::optional<std::string> get(const std::string &key);
    // Sets key to value and writes all entries back, keeping the other text members.
    void set(const std::string &key, const std::string &value);

private:
    ProtectedStore &_blob;
};

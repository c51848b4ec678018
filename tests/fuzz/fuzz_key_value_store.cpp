// The token store's key-value logic over damaged stored bytes: a read either gives the stored text
// or fails as damaged and removes the blob; a write after it keeps what it wrote and the other
// members; a value that cannot be written leaves the blob as it was.

#include "platform/key_value_store.h"
#include "platform/store_error.h"

#include "support/memory_store.h"

#include "fuzz_input.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // The first bytes, up to a NUL, are a value to write; the rest is what the store holds.
    const std::string_view all = input.rest();
    const std::size_t split = all.find('\0');
    const std::string value(all.substr(0, split == std::string_view::npos ? 0 : split));
    const std::string stored(split == std::string_view::npos ? all : all.substr(split + 1));

    MemoryStore blob;
    blob.write(stored);
    KeyValueStore store(blob);
    std::optional<std::string> token;
    try {
        token = store.get("authToken");
    } catch (const StoreDamagedError &) {
        fuzzCheck(!blob.bytes(), "a damaged blob was not removed");
        fuzzCheck(!store.get("authToken"), "a removed blob still gives a token");
    }
    std::optional<std::string> other;
    if (blob.bytes()) {
        fuzzCheck(store.get("authToken") == token, "two reads of the same blob differ");
        other = store.get("outra");
    }

    const std::optional<std::string> before = blob.bytes();
    try {
        store.set("authToken", value);
    } catch (const StoreError &) {
        fuzzCheck(blob.bytes() == before, "a write that failed changed the blob");
        return 0;
    }
    fuzzCheck(store.get("authToken") == value, "a written token is not read back");
    fuzzCheck(store.get("outra") == other, "a write lost another member");
    return 0;
}

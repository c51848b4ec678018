#include "platform/key_value_store.h"

#include "platform/protected_store.h"
#include "platform/store_error.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {

using Entries = std::map<std::string, std::string>;

// Reads the text members of the stored JSON object; throws StoreError for anything else.
Entries parseEntries(const std::string &text)
{
    nlohmann::json document;
    try {
        // nlohmann rejects malformed UTF-8 inside strings while parsing.
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception &e) {
        throw StoreError(std::string("protected store is damaged: ") + e.what());
    }
    if (!document.is_object())
        throw StoreError("protected store is damaged: its content is not a JSON object");
    Entries entries;
    for (const auto &[key, value] : document.items()) {
        if (value.is_string())
            entries.emplace(key, value.get<std::string>());
    }
    return entries;
}

std::string serializeEntries(const Entries &entries)
{
    nlohmann::json document = nlohmann::json::object();
    for (const auto &[key, value] : entries)
        document[key] = value;
    return document.dump();
}

} // namespace

KeyValueStore::KeyValueStore(ProtectedStore &blob) : _blob(blob) {}

// Reads all entries; a damaged blob is removed before its failure is passed on.
static Entries readEntries(ProtectedStore &blob)
{
    const std::optional<std::string> bytes = blob.read();
    if (!bytes)
        return {};
    try {
        return parseEntries(*bytes);
    } catch (const StoreError &) {
        blob.remove();
        throw;
    }
}

std::optional<std::string> KeyValueStore::get(const std::string &key)
{
    Entries entries = readEntries(_blob);
    const auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    return std::move(found->second);
}

void KeyValueStore::set(const std::string &key, const std::string &value)
{
    Entries entries = readEntries(_blob);
    entries[key] = value;
    _blob.write(serializeEntries(entries));
}

#include "platform/key_value_store.h"

#include "platform/protected_store.h"
#include "platform/store_error.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {

using Entries = std::map<std::string, std::string>;

// Reads the text members of the stored JSON object. The parser's own message is never passed on:
// it quotes the text around the fault, and that text may be a token.
Entries parseEntries(const std::string &text)
{
    // Malformed UTF-8 is a parse error too, inside strings as well as outside them.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        throw StoreDamagedError("Armazenamento protegido danificado: o conteúdo não é JSON em UTF-8");
    if (!document.is_object())
        throw StoreDamagedError("Armazenamento protegido danificado: o conteúdo não é um objeto JSON");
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
    try {
        return document.dump();
    } catch (const nlohmann::json::exception &) {
        throw StoreError("Armazenamento protegido: o valor a gravar não é texto UTF-8");
    }
}

// Reads all entries; a damaged blob is removed before its failure is passed on, so the next
// operation finds an empty store.
Entries readEntries(ProtectedStore &blob)
{
    try {
        const std::optional<std::string> bytes = blob.read();
        return bytes ? parseEntries(*bytes) : Entries{};
    } catch (const StoreDamagedError &damage) {
        try {
            blob.remove();
        } catch (const StoreError &removal) {
            throw StoreError(std::string(damage.what()) + "; " + removal.what());
        }
        throw;
    }
}

} // namespace

KeyValueStore::KeyValueStore(ProtectedStore &blob) : _blob(blob) {}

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

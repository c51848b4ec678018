#pragma once

// Strict reading of backend JSON into records, with simdjson's on-demand parser: a value must have
// exactly the JSON kind its field needs; nothing is converted and nothing is defaulted. Values that
// no field names are still read through, for their syntax only, so a malformed document fails
// wherever its flaw lies while a valid one never fails for what it holds where nothing reads (a
// number beyond 64 bits or beyond a double's range is valid JSON). Keys are compared unescaped. A
// named key written twice in one object fails: which of the two values was meant is unknown.

#include "common/app_exception.h"
#include "models/text_blocks.h"

#include <QString>
#include <QtGlobal>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// One JSON object of a document being read. It is read once, front to back.
struct JsonObject {
    simdjson::ondemand::object object;
};

namespace strict_json {

// What failure texts name: a record, and the key within it when there is one.
struct Field {
    std::string_view record;
    std::string_view key;
};

// Nesting deeper than this is refused: reading through a value goes one call deeper per level, and
// the deepest document must fit the 1 MiB stack of a pool thread on Windows in a Debug build.
constexpr int maxDepth = 256;

// Documents up to this size keep the index they needed for the next one (ThreadParserLease).
constexpr std::size_t keptParserCapacity = std::size_t(4) * 1024 * 1024;

// This thread's parser, lent for one document: reusing it spares each document a fresh index,
// whose pages the system would hand out anew. The index of a large document is let go when the
// lease ends, so a pool thread does not hold memory the size of the largest answer it has read.
// One lease per thread at a time: reading another document makes the previous one's values invalid.
class ThreadParserLease {
public:
    ThreadParserLease();
    ~ThreadParserLease();
    ThreadParserLease(const ThreadParserLease &) = delete;
    ThreadParserLease &operator=(const ThreadParserLease &) = delete;

    simdjson::ondemand::parser &parser() { return _parser; }

private:
    simdjson::ondemand::parser &_parser;
};

// Marks the text this thread is about to read, front to back, as one its owner reads only once:
// while the mark lives, whole pages the reader has left behind are given back to the system
// (platform/memory_tuning.h), so that a large document does not stay whole in memory until its
// last record is read. Their bytes are gone: nothing may read behind the reader, nor the text
// after it. forEachObject tells it where the reader is. One mark per thread at a time.
class ReadOnceText {
public:
    explicit ReadOnceText(std::string_view text) noexcept;
    ~ReadOnceText();
    ReadOnceText(const ReadOnceText &) = delete;
    ReadOnceText &operator=(const ReadOnceText &) = delete;

    // The reader of this thread's marked text, if any, has gone past everything before at.
    static void passed(const char *at) noexcept
    {
        if (_current && at >= _current->_nextRelease)
            _current->releaseBefore(at);
    }

private:
    void releaseBefore(const char *at) noexcept;

    static thread_local ReadOnceText *_current;
    const char *_released;
    const char *_end;
    const char *_nextRelease;
};

// Marks the document this thread is about to read as a piece cut out of a larger one, in which
// its root lies `levels` deeper: while the mark lives, nesting is counted as it is in the larger
// document. One mark per thread at a time.
class PieceDepth {
public:
    explicit PieceDepth(int levels) noexcept;
    ~PieceDepth();
    PieceDepth(const PieceDepth &) = delete;
    PieceDepth &operator=(const PieceDepth &) = delete;

    static int levels() noexcept { return _levels; }

private:
    static thread_local int _levels;
};

// Throws JsonError with simdjson's text unless error is SUCCESS.
void check(simdjson::error_code error);

// ConversionError: the field must be <expected> but holds the value found.
[[noreturn]] void throwWrongKind(std::string_view found, const Field &field, std::string_view expected);
[[noreturn]] void throwWrongKind(simdjson::ondemand::value &value, const Field &field, std::string_view expected);
// ConversionError: an array of objects holds an element that is not an object.
[[noreturn]] void throwWrongElement(simdjson::ondemand::value &element, const Field &field);
[[noreturn]] void throwMissingKey(const Field &field);
[[noreturn]] void throwRepeatedKey(const Field &field);

// The token without the blanks that follow it: a raw token runs on up to the next one.
std::string_view withoutTrailingBlanks(std::string_view token);

// A JSON string's text as UTF-8: where it stands in the parsed text when it needs no unescaping,
// else in the parser's buffer; either stays valid while the document is read.
TextBlocks::Utf8 readTextBytes(simdjson::ondemand::value &value, const Field &field);
// A JSON string, as a QString.
QString readText(simdjson::ondemand::value &value, const Field &field);
// A JSON number written without fraction or exponent, within the signed 64-bit range.
qint64 readInteger(simdjson::ondemand::value &value, const Field &field);
// JSON true or false.
bool readBoolean(simdjson::ondemand::value &value, const Field &field);
// Reads through a value that no field names, only to find flaws in its syntax; nothing in it is
// converted. Throws JsonError, also for a value nested deeper than maxDepth.
void skipValue(simdjson::ondemand::value &value);
// Parses text (UTF-8, followed by simdjson's padding) with parser and reads the whole document
// through as skipValue does, failing when text follows it. The document comes back rewound, ready
// to be read. Throws JsonError.
simdjson::ondemand::document parseDocument(simdjson::ondemand::parser &parser, simdjson::padded_string_view text);
// Fails with JsonError when text follows the document read so far.
void checkAtEnd(simdjson::ondemand::document &document);
// The key of a field, unescaped.
std::string_view keyOf(simdjson::ondemand::field &field);

// Whether the raw bytes of a key, after its opening quote, spell key exactly, closing quote
// included. Reading that far stays inside the parsed text and its padding.
inline bool rawKeyIs(const char *raw, std::string_view key)
{
    return std::memcmp(raw, key.data(), key.size()) == 0 && raw[key.size()] == '"';
}

// Calls onObject(JsonObject &) for each element of the array in order; an element that is not an
// object fails.
template<typename OnObject>
void forEachObject(simdjson::ondemand::array &array, const Field &field, OnObject &&onObject)
{
    for (auto element : array) {
        simdjson::ondemand::value value;
        check(std::move(element).get(value));
        ReadOnceText::passed(value.raw_json_token().data());
        JsonObject object;
        if (value.get_object().get(object.object) != simdjson::SUCCESS)
            throwWrongElement(value, field);
        onObject(object);
    }
}

// The most elements announced to a reader before an array is read: room for them is taken at
// once, so it must stay reasonable whatever the array holds.
constexpr std::size_t maxAnnouncedElements = std::size_t(1) << 22;

// A JSON array whose every element is an object; see forEachObject. Before the first element,
// onCount(n) learns how many elements there are (at most maxAnnouncedElements), so the reader can
// make room for them at once.
template<typename OnCount, typename OnObject>
void readObjects(simdjson::ondemand::value &value, const Field &field, OnCount &&onCount, OnObject &&onObject)
{
    simdjson::ondemand::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        throwWrongKind(value, field, "uma lista de objetos");
    // A malformed array is reported when it is read, where the flaw lies.
    std::size_t count = 0;
    if (array.count_elements().get(count) == simdjson::SUCCESS)
        onCount(std::min(count, maxAnnouncedElements));
    forEachObject(array, field, onObject);
}

// Reads the members of an object in document order and calls onField(index, value) for each key
// that keys names, with its index in keys. Other keys are read through for their syntax and
// ignored. A named key written twice fails. Returns which of the keys were found.
template<std::size_t N, typename OnField>
std::bitset<N> readMembers(JsonObject &object, std::string_view record, const std::array<std::string_view, N> &keys,
                           OnField &&onField)
{
    std::bitset<N> seen;
    std::size_t next = 0; // keys usually come in the order of keys
    for (auto result : object.object) {
        simdjson::ondemand::field field;
        check(std::move(result).get(field));
        std::size_t index = N;
        const char *raw = field.key().raw();
        for (std::size_t tried = 0; tried < N && index == N; ++tried) {
            const std::size_t candidate = (next + tried) % N;
            if (rawKeyIs(raw, keys[candidate]))
                index = candidate;
        }
        if (index == N) {
            // An unknown key, or a named one written with escapes.
            const std::string_view key = keyOf(field);
            index = std::size_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
        }
        next = index + 1;
        if (index == N) {
            skipValue(field.value());
            continue;
        }
        if (seen.test(index))
            throwRepeatedKey({record, keys[index]});
        seen.set(index);
        onField(index, field.value());
    }
    return seen;
}

// As readMembers, and a named key that is absent fails too.
template<std::size_t N, typename OnField>
void readFields(JsonObject &object, std::string_view record, const std::array<std::string_view, N> &keys,
                OnField &&onField)
{
    const std::bitset<N> seen = readMembers(object, record, keys, std::forward<OnField>(onField));
    for (std::size_t index = 0; index < N; ++index) {
        if (!seen.test(index))
            throwMissingKey({record, keys[index]});
    }
}

// Parses a whole document that must be a JSON array of objects, and calls onObject for each
// element in order. text is UTF-8, followed by simdjson's padding.
template<typename OnObject>
void readObjectArray(simdjson::padded_string_view text, std::string_view what, OnObject &&onObject)
{
    ThreadParserLease lease;
    simdjson::ondemand::document document;
    check(lease.parser().iterate(text).get(document));
    simdjson::ondemand::array array;
    const simdjson::error_code error = document.get_array().get(array);
    if (error == simdjson::INCORRECT_TYPE) {
        std::string_view found;
        check(document.raw_json_token().get(found));
        throwWrongKind(found, {what, {}}, "uma lista de objetos");
    }
    check(error);
    forEachObject(array, {what, {}}, onObject);
    checkAtEnd(document);
}

// As above, for UTF-8 text whose capacity is grown when it lacks simdjson's padding.
template<typename OnObject>
void readObjectArray(std::string &text, std::string_view what, OnObject &&onObject)
{
    if (text.capacity() < text.size() + simdjson::SIMDJSON_PADDING)
        text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    readObjectArray(simdjson::padded_string_view(text.data(), text.size(), text.capacity()), what,
                    std::forward<OnObject>(onObject));
}

} // namespace strict_json

#include "models/strict_json.h"

#include "models/text_blocks.h"
#include "platform/memory_tuning.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace strict_json {

namespace {

// How much of an unexpected value a failure text quotes.
constexpr std::size_t maxQuoted = 40;

QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString subject(const Field &field)
{
    if (field.key.empty())
        return utf8(field.record);
    return utf8(field.record) + QStringLiteral(": \"") + utf8(field.key) + QLatin1Char('"');
}

// The value as written, shortened, for failure texts.
QString quoted(std::string_view token)
{
    token = withoutTrailingBlanks(token);
    if (token.starts_with('{'))
        return QStringLiteral("um objeto");
    if (token.starts_with('['))
        return QStringLiteral("uma lista");
    if (token.size() > maxQuoted)
        return utf8(token.substr(0, maxQuoted)) + QStringLiteral("...");
    return utf8(token);
}

// Whether text is ASCII without a backslash, tested eight bytes at a time: such a text needs
// neither unescaping nor UTF-8 decoding.
bool isPlainAscii(std::string_view text)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        const std::uint64_t backslashes = word ^ (ones * '\\'); // a zero byte where a backslash was
        if ((word | ((backslashes - ones) & ~backslashes)) & highBits)
            return false;
    }
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) > 127 || text[at] == '\\')
            return false;
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether token is a JSON number as written: an optional minus, an integer part without leading
// zeros, an optional fraction and an optional exponent. Its value, however large or small, is
// not looked at.
bool isJsonNumber(std::string_view token)
{
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < token.size() && isDigit(token[at]))
            ++at;
        return at > start;
    };
    if (at < token.size() && token[at] == '-')
        ++at;
    if (at < token.size() && token[at] == '0')
        ++at;
    else if (!digits())
        return false;
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (!digits())
            return false;
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        if (!digits())
            return false;
    }
    return at == token.size();
}

// Checks a string, true, false or null where it stands: a value, or the scalar root of a document.
template<typename Scalar>
void checkAtom(Scalar &scalar, simdjson::ondemand::json_type type)
{
    switch (type) {
    case simdjson::ondemand::json_type::string: check(scalar.get_string().error()); break;
    case simdjson::ondemand::json_type::boolean: check(scalar.get_bool().error()); break;
    case simdjson::ondemand::json_type::null: {
        bool isNull = false;
        check(scalar.is_null().get(isNull));
        if (!isNull)
            check(simdjson::N_ATOM_ERROR);
        break;
    }
    default: break;
    }
}

[[noreturn]] void throwTrailingText()
{
    throw JsonError(QStringLiteral("Resposta não é JSON válido: há texto depois do fim do documento"));
}

void checkNumberSyntax(std::string_view token)
{
    if (!isJsonNumber(withoutTrailingBlanks(token)))
        check(simdjson::NUMBER_ERROR);
}

// The bytes of a key between its quotes when it has no escapes, or nothing when it has one. The
// parser has already found the closing quote and checked the bytes are UTF-8.
std::optional<std::string_view> unescapedKey(const char *afterOpeningQuote)
{
    const char *end = afterOpeningQuote;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '\\')
        return std::nullopt;
    return std::string_view(afterOpeningQuote, std::size_t(end - afterOpeningQuote));
}

} // namespace

std::string_view withoutTrailingBlanks(std::string_view token)
{
    while (!token.empty()
           && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    return token;
}

namespace {

simdjson::ondemand::parser &threadParser()
{
    thread_local simdjson::ondemand::parser parser;
    return parser;
}

} // namespace

ThreadParserLease::ThreadParserLease() : _parser(threadParser()) {}

ThreadParserLease::~ThreadParserLease()
{
    if (_parser.capacity() > keptParserCapacity)
        _parser = simdjson::ondemand::parser();
}

namespace {

// Pages go back a huge page's worth at a time, on its bounds, so that huge pages go back whole;
// what lies just behind the reader stays.
constexpr std::uintptr_t releaseStep = std::uintptr_t(2) * 1024 * 1024;
constexpr std::ptrdiff_t keptBehindReader = 64 * 1024;

const char *stepDown(const char *at)
{
    return reinterpret_cast<const char *>(reinterpret_cast<std::uintptr_t>(at) & ~(releaseStep - 1));
}

} // namespace

thread_local ReadOnceText *ReadOnceText::_current = nullptr;

ReadOnceText::ReadOnceText(std::string_view text) noexcept
    : _released(text.data())
    , _end(text.data() + text.size())
    , _nextRelease(stepDown(text.data()) + releaseStep + keptBehindReader)
{
    Q_ASSERT(!_current);
    _current = this;
}

ReadOnceText::~ReadOnceText()
{
    _current = nullptr;
}

void ReadOnceText::releaseBefore(const char *at) noexcept
{
    const char *const until = std::min(stepDown(at - keptBehindReader), _end);
    if (until > _released) {
        releasePages(const_cast<char *>(_released), std::size_t(until - _released));
        _released = until;
    }
    _nextRelease = until + releaseStep + keptBehindReader;
}

thread_local int PieceDepth::_levels = 0;

PieceDepth::PieceDepth(int levels) noexcept
{
    Q_ASSERT(_levels == 0);
    _levels = levels;
}

PieceDepth::~PieceDepth()
{
    _levels = 0;
}

void check(simdjson::error_code error)
{
    if (error != simdjson::SUCCESS)
        throw JsonError(QStringLiteral("Resposta não é JSON válido: ")
                        + QString::fromUtf8(simdjson::error_message(error)));
}

void throwWrongKind(std::string_view found, const Field &field, std::string_view expected)
{
    throw ConversionError(subject(field) + QStringLiteral(" deve ser ") + utf8(expected) + QStringLiteral(", não ")
                          + quoted(found));
}

void throwWrongKind(simdjson::ondemand::value &value, const Field &field, std::string_view expected)
{
    throwWrongKind(value.raw_json_token(), field, expected);
}

void throwWrongElement(simdjson::ondemand::value &element, const Field &field)
{
    throw ConversionError(subject(field) + QStringLiteral(" deve ser uma lista de objetos, não uma lista com ")
                          + quoted(element.raw_json_token()));
}

void throwMissingKey(const Field &field)
{
    throw ConversionError(subject(field) + QStringLiteral(" está ausente"));
}

void throwRepeatedKey(const Field &field)
{
    throw ConversionError(subject(field) + QStringLiteral(" aparece mais de uma vez"));
}

TextBlocks::Utf8 readTextBytes(simdjson::ondemand::value &value, const Field &field)
{
    const std::string_view token = withoutTrailingBlanks(value.raw_json_token());
    if (!token.starts_with('"'))
        throwWrongKind(token, field, "um texto");
    // Most texts are plain ASCII: their bytes are read where they stand, as Latin-1, which is
    // quicker to widen than UTF-8. Other texts without escapes are read there too, the parser has
    // checked they are UTF-8. The rest are unescaped by the parser.
    if (token.size() >= 2 && token.back() == '"') {
        const std::string_view content = token.substr(1, token.size() - 2);
        if (isPlainAscii(content))
            return {content, true};
        if (!std::memchr(content.data(), '\\', content.size()))
            return {content, false};
    }
    std::string_view unescaped;
    check(value.get_string().get(unescaped));
    return {unescaped, false};
}

QString readText(simdjson::ondemand::value &value, const Field &field)
{
    const TextBlocks::Utf8 text = readTextBytes(value, field);
    return text.plainAscii ? QString::fromLatin1(text.bytes.data(), qsizetype(text.bytes.size())) : utf8(text.bytes);
}

qint64 readInteger(simdjson::ondemand::value &value, const Field &field)
{
    int64_t integer = 0;
    const simdjson::error_code error = value.get_int64().get(integer);
    if (error == simdjson::INCORRECT_TYPE)
        throwWrongKind(value, field, "um número inteiro");
    check(error);
    return integer;
}

bool readBoolean(simdjson::ondemand::value &value, const Field &field)
{
    bool boolean = false;
    const simdjson::error_code error = value.get_bool().get(boolean);
    if (error == simdjson::INCORRECT_TYPE)
        throwWrongKind(value, field, "true ou false");
    check(error);
    return boolean;
}

void skipValue(simdjson::ondemand::value &value)
{
    if (value.current_depth() + PieceDepth::levels() > maxDepth)
        throw JsonError(QStringLiteral("Resposta não é JSON válido: aninhada em mais de %1 níveis").arg(maxDepth));
    simdjson::ondemand::json_type type;
    check(value.type().get(type));
    switch (type) {
    case simdjson::ondemand::json_type::array: {
        simdjson::ondemand::array array;
        check(value.get_array().get(array));
        for (auto element : array) {
            simdjson::ondemand::value elementValue;
            check(std::move(element).get(elementValue));
            skipValue(elementValue);
        }
        break;
    }
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::object object;
        check(value.get_object().get(object));
        for (auto result : object) {
            simdjson::ondemand::field field;
            check(std::move(result).get(field));
            keyOf(field);
            skipValue(field.value());
        }
        break;
    }
    case simdjson::ondemand::json_type::number: checkNumberSyntax(value.raw_json_token()); break;
    case simdjson::ondemand::json_type::string:
    case simdjson::ondemand::json_type::boolean:
    case simdjson::ondemand::json_type::null: checkAtom(value, type); break;
    }
}

simdjson::ondemand::document parseDocument(simdjson::ondemand::parser &parser, simdjson::padded_string_view text)
{
    simdjson::ondemand::document document;
    check(parser.iterate(text).get(document));
    // A document whose root is a scalar hands out no value; its scalar is read from the document.
    simdjson::ondemand::json_type type;
    check(document.type().get(type));
    switch (type) {
    case simdjson::ondemand::json_type::array:
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::value root;
        check(document.get_value().get(root));
        skipValue(root);
        break;
    }
    case simdjson::ondemand::json_type::number: {
        // Reading the number would convert it; its token is checked, and then what follows it.
        std::string_view token;
        check(document.raw_json_token().get(token));
        token = withoutTrailingBlanks(token);
        checkNumberSyntax(token);
        const char *end = token.data() + token.size();
        const std::string_view rest(end, std::size_t(text.data() + text.length() - end));
        if (!withoutTrailingBlanks(rest).empty())
            throwTrailingText();
        document.rewind();
        return document;
    }
    case simdjson::ondemand::json_type::string:
    case simdjson::ondemand::json_type::boolean:
    case simdjson::ondemand::json_type::null: checkAtom(document, type); break;
    }
    checkAtEnd(document);
    document.rewind();
    return document;
}

void checkAtEnd(simdjson::ondemand::document &document)
{
    const char *rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        throwTrailingText();
}

std::string_view keyOf(simdjson::ondemand::field &field)
{
    if (const auto plain = unescapedKey(field.key().raw()))
        return *plain;
    std::string_view key;
    check(field.unescaped_key().get(key));
    return key;
}

} // namespace strict_json

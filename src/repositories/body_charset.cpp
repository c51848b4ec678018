#include "repositories/body_charset.h"

#include "common/app_exception.h"
#include "common/parallel_runs.h"
#include "repositories/media_type.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::array utf8Names{"utf-8", "csutf8"};
// Kept apart from ISO-8859-1 because a byte above 127 is an error here and a character there.
constexpr std::array usAsciiNames{
    "us-ascii",         "us",        "ascii",  "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
    "iso_646.irv:1991", "iso646-us", "ibm367", "cp367",    "csascii"};

template<typename Names>
bool isOneOf(std::string_view name, const Names &names)
{
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view known) { return equalsIgnoringAsciiCase(name, known); });
}

bool isAboveAscii(char c)
{
    // Where char is signed, 0xE9 would be negative and pass for ASCII without the cast.
    return static_cast<unsigned char>(c) > 127;
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes checked on one thread at least: for fewer, starting threads costs about what they save.
constexpr std::size_t utf8BytesForAThread = std::size_t(8) << 20;

// A long text is checked by several threads at once, each run moved to begin at the first byte
// of a character (its neighbour moves its end alike): a character then lies in one run only, and a
// broken one fails the run it is in.
bool isValidUtf8(std::string_view bytes)
{
    constexpr std::size_t noCharacter = std::string_view::npos;
    const auto characterAt = [bytes](std::size_t at) {
        for (int back = 0; back < 3 && at < bytes.size() && isContinuationByte(bytes[at]); ++back)
            --at;
        // Four continuation bytes in a row are never UTF-8.
        return at < bytes.size() && isContinuationByte(bytes[at]) ? noCharacter : at;
    };
    const std::size_t runs = runsFor(bytes.size(), utf8BytesForAThread);
    std::vector<char> valid(runs, 0); // a char each: threads write their own at once
    inRuns(bytes.size(), runs, [&](std::size_t run, std::size_t from, std::size_t to) {
        from = from == 0 ? 0 : characterAt(from);
        to = characterAt(to);
        valid[run]
            = from != noCharacter && to != noCharacter && simdjson::validate_utf8(bytes.data() + from, to - from);
    });
    return std::all_of(valid.begin(), valid.end(), [](char runValid) { return runValid != 0; });
}

std::string paddedString(size_t length)
{
    std::string text;
    // Only capacity grows, so size() stays the length of the text, and appending up to `length`
    // bytes cannot reallocate the padding away.
    text.reserve(length + simdjson::SIMDJSON_PADDING);
    return text;
}

} // namespace

BodyCharset charsetOfName(std::string_view name)
{
    if (isOneOf(name, utf8Names))
        return BodyCharset::Utf8;
    if (isOneOf(name, usAsciiNames))
        return BodyCharset::UsAscii;
    // The names of ISO-8859-1 itself and every name not known here.
    return BodyCharset::Iso88591;
}

BodyCharset charsetOfContentType(const std::optional<QByteArray> &contentType)
{
    if (!contentType)
        return BodyCharset::Iso88591;
    const MediaType mediaType = parseMediaType(std::string_view(contentType->constData(), size_t(contentType->size())));
    const std::optional<std::string> charset = mediaType.parameter("charset");
    return charset ? charsetOfName(*charset) : BodyCharset::Iso88591;
}

bool isOwnUtf8Text(std::string_view bytes, BodyCharset charset)
{
    switch (charset) {
    case BodyCharset::Utf8:
        if (!isValidUtf8(bytes))
            throw CharsetError(QStringLiteral("Corpo da resposta não é UTF-8 válido"));
        return true;
    case BodyCharset::UsAscii: {
        const auto high = std::find_if(bytes.begin(), bytes.end(), isAboveAscii);
        if (high != bytes.end())
            throw CharsetError(QStringLiteral("Corpo da resposta em US-ASCII contém o byte 0x%1, acima de 127")
                                   .arg(static_cast<unsigned char>(*high), 2, 16, QLatin1Char('0')));
        return true;
    }
    case BodyCharset::Iso88591: break;
    }
    return std::none_of(bytes.begin(), bytes.end(), isAboveAscii);
}

std::string decodeBody(std::string_view bytes, BodyCharset charset)
{
    if (isOwnUtf8Text(bytes, charset)) {
        std::string text = paddedString(bytes.size());
        text.append(bytes);
        return text;
    }
    // ISO-8859-1, where every byte is one character: bytes above 127 become two UTF-8 bytes.
    const size_t high = size_t(std::count_if(bytes.begin(), bytes.end(), isAboveAscii));
    // Each high byte adds one: the 4 bytes of "caf" and 0xE9 become 5. The raw pointer below
    // relies on this exact size.
    std::string text = paddedString(bytes.size() + high);
    text.resize(bytes.size() + high);
    char *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // For 0xE9 the pair is 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, the UTF-8 form of "é".
        if (byte < 0x80) {
            *out++ = c;
        } else {
            *out++ = char(0xC0 | (byte >> 6));
            *out++ = char(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

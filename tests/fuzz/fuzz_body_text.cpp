// Decoding an answer's body by its charset, checked against a reference decoding: UTF-8 must be
// well formed (RFC 3629) and passes unchanged, ISO-8859-1 maps every byte to one character, and
// US-ASCII refuses any byte above 127. The in-place reading gives the same text, whatever the
// shape of the body's buffer, and its padding lies inside the buffer.

#include "common/app_exception.h"
#include "repositories/backend_answer.h"
#include "repositories/body_charset.h"

#include "fuzz_input.h"

#include <QString>

#include <string>

namespace {

// RFC 3629, table 3-7 of the Unicode standard: the well-formed UTF-8 byte sequences.
bool isWellFormedUtf8(std::string_view bytes)
{
    auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead <= 0x7F) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        if (byte(i + 1) < low || byte(i + 1) > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

// The reference decoding, or none where decoding must fail.
std::optional<std::string> referenceText(std::string_view bytes, BodyCharset charset)
{
    switch (charset) {
    case BodyCharset::Utf8: return isWellFormedUtf8(bytes) ? std::optional(std::string(bytes)) : std::nullopt;
    case BodyCharset::UsAscii:
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) > 127)
                return std::nullopt;
        }
        return std::string(bytes);
    case BodyCharset::Iso88591: break;
    }
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const BackendAnswer answer = fuzzAnswer(input);
    const std::string_view bytes(answer.body.constData(), std::size_t(answer.body.size()));
    const BodyCharset charset = charsetOfContentType(answer.contentType);
    const std::optional<std::string> expected = referenceText(bytes, charset);

    std::optional<std::string> decoded;
    try {
        decoded = decodeBody(bytes, charset);
    } catch (const CharsetError &) {
    }
    fuzzCheck(decoded == expected, "decodeBody differs from the reference decoding");
    if (!decoded)
        return 0;
    fuzzCheck(decoded->capacity() >= decoded->size() + simdjson::SIMDJSON_PADDING, "decoded text without padding");

    std::string storage;
    const simdjson::padded_string_view padded = paddedBodyText(answer, storage);
    fuzzCheck(std::string_view(padded) == *expected, "paddedBodyText differs from the reference decoding");
    // The padding is readable: touching its last byte stays inside the buffer.
    fuzzCheck(padded.capacity() >= padded.size() + simdjson::SIMDJSON_PADDING, "paddedBodyText without padding");
    volatile char last = padded.data()[padded.size() + simdjson::SIMDJSON_PADDING - 1];
    (void)last;
    return 0;
}

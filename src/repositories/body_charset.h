#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>

// The three character sets an answer's body is decoded by.
enum class BodyCharset { Utf8, Iso88591, UsAscii };

// The character set a registered name stands for (compared without regard to case);
// ISO-8859-1 for any name it does not know.
BodyCharset charsetOfName(std::string_view name);

// The character set of a body with this Content-Type header: the "charset" parameter, or
// ISO-8859-1 when there is none. No header counts as application/octet-stream without parameters.
// Throws MediaTypeError when the header does not parse.
BodyCharset charsetOfContentType(const std::optional<QByteArray> &contentType);

// Whether the body's bytes already are its UTF-8 text, so decoding would leave them as they are:
// always for UTF-8 and US-ASCII, and for ISO-8859-1 when no byte is above 127. Throws
// CharsetError as decodeBody does.
bool isOwnUtf8Text(std::string_view bytes, BodyCharset charset);

// The body decoded to UTF-8 text. The string's capacity leaves room for simdjson's padding after
// the text, so it can be parsed in place. Throws CharsetError for malformed UTF-8, or for a byte
// above 127 in US-ASCII.
std::string decodeBody(std::string_view bytes, BodyCharset charset);

#pragma once

// The whole answer of a backend call, and its body's text decoded by the answer's charset.

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>

namespace simdjson {
class padded_string_view;
}

// The whole answer, received before anything is read from it.
struct BackendAnswer {
    int status = 0;
    std::optional<QByteArray> contentType; // the Content-Type header as received, if any
    QByteArray body;
    // What keeps the body's bytes where they stand when body does not own them (a body received
    // into Qt's own buffer, shown where it is); empty otherwise.
    std::shared_ptr<const void> bodyOwner;
    QByteArray reason; // the status line's reason phrase as received; HTTP/2 has none
};

// The answer's body text, decoded by the charset of its Content-Type and returned as UTF-8.
// The string's capacity leaves room for simdjson's padding, so it can be parsed in place.
// Throws MediaTypeError or CharsetError.
std::string bodyText(const BackendAnswer &answer);

// Whether the body's bytes already are its text as bodyText gives it. Throws as bodyText does.
bool bodyIsItsText(const BackendAnswer &answer);

// The answer's body text as bodyText gives it, ready for simdjson. A body that already is its own
// UTF-8 text, in a buffer with room for simdjson's padding after it, is shown where it stands and
// storage is left empty; any other is decoded into storage. Throws as bodyText does.
simdjson::padded_string_view paddedBodyText(const BackendAnswer &answer, std::string &storage);

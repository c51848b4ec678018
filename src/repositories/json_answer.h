#pragma once

// Reading an answer's body as JSON with simdjson.

#include "repositories/backend_call.h"

#include <QString>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>

// An answer's body decoded by its charset and parsed. root refers into parser, so the whole is
// kept behind a pointer and never moved.
struct JsonAnswer {
    std::string text; // UTF-8, with simdjson's padding
    simdjson::dom::parser parser;
    simdjson::dom::element root;
};

// Decodes the body (bodyText) and parses all of it. Throws MediaTypeError, CharsetError, or
// JsonError when the text is not one JSON value.
std::unique_ptr<JsonAnswer> parseJsonAnswer(const BackendAnswer &answer);

// The value as an object; ConversionError when it is another kind.
simdjson::dom::object requireObject(simdjson::dom::element value);

// The readable text of an error answer's "error" member, given the answer's text whose root has
// been checked to be an object: a string's own text; a number as written; true or false; an
// object or array as compact JSON. None when the member is absent or null.
std::optional<QString> errorMemberText(const std::string &paddedText);

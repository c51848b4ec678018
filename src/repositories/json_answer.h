#pragma once

// Reading an answer's body as JSON with simdjson.

#include "models/strict_json.h"
#include "repositories/backend_answer.h"

#include <QString>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>

// An answer's body decoded by its charset and parsed. root refers into parser, so the whole is
// kept behind a pointer and never moved.
struct JsonAnswer {
    std::string text; // UTF-8, with simdjson's padding
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document root; // read through once already, and rewound
};

// Decodes the body (bodyText) and parses all of it, for its syntax only: a member that nothing
// reads never fails a valid answer. Throws MediaTypeError, CharsetError, or JsonError when the
// text is not one JSON value.
std::unique_ptr<JsonAnswer> parseJsonAnswer(const BackendAnswer &answer);

// The document's root as an object; ConversionError when it is another kind. The document is
// read from its start, so it can be asked again after being read.
JsonObject requireObject(simdjson::ondemand::document &root);

// The readable text of an error answer's "error" member, given the answer's text whose root has
// been checked to be an object: a string's own text; a number as written; true or false; an
// object or array as compact JSON. None when the member is absent or null. The key may be written
// with escapes; written twice, it fails with ConversionError.
std::optional<QString> errorMemberText(const std::string &paddedText);

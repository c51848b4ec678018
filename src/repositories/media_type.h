#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A parsed Content-Type value: type "/" subtype, then ";"-separated parameters name=value, the
// value a token or a quoted string (RFC 9110, section 8.3.1).
struct MediaType {
    std::string type;
    std::string subtype;
    // In the order written; quoted values are unquoted and their backslash escapes resolved.
    std::vector<std::pair<std::string, std::string>> parameters;

    // The value of the first parameter of that name (compared without regard to case), if any.
    std::optional<std::string> parameter(std::string_view name) const;
};

// Parses a Content-Type header value. Whitespace is allowed around the whole value and around
// each ";", not around "/" or "="; an empty parameter (as in "text/plain;") is skipped.
// Throws MediaTypeError when the value does not parse.
MediaType parseMediaType(std::string_view header);

// ASCII letters compared without regard to case; other bytes compared exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

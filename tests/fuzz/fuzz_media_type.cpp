// Media-type parsing and the choice of a body's character set, over any Content-Type value.

#include "common/app_exception.h"
#include "repositories/body_charset.h"
#include "repositories/media_type.h"

#include "fuzz_input.h"

#include <algorithm>
#include <string>

namespace {

// Holds for ASCII letters, digits and the marks listed, whatever the locale. A NUL or a byte above
// 127 is in none of these sets and fails.
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text)
{
    // all_of holds for an empty range, so the empty text has to be refused on its own.
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// The media type written back in its plain form: every value quoted, quotes and backslashes escaped.
std::string written(const MediaType &type)
{
    std::string text = type.type + "/" + type.subtype;
    for (const auto &[name, value] : type.parameters) {
        text += "; " + name + "=\"";
        for (const char c : value) {
            // Without the backslash a quote inside a value would end the quoted string early: a"b
            // is written as "a\"b".
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    }
    return text;
}

std::string upper(std::string text)
{
    for (char &c : text)
        c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The whole input is the header, with no byte taken off for choices.
    const std::string_view header(reinterpret_cast<const char *>(data), size);
    std::optional<MediaType> parsed;
    try {
        parsed = parseMediaType(header);
    } catch (const MediaTypeError &) {
    }
    std::optional<BodyCharset> charset;
    try {
        // The same bytes go through the second entry point. Only MediaTypeError counts as a
        // refusal; another exception leaves the target and ends the run.
        charset = charsetOfContentType(QByteArray(header.data(), qsizetype(header.size())));
    } catch (const MediaTypeError &) {
    }
    fuzzCheck(charset.has_value() == parsed.has_value(),
              "the charset and the media type disagree on whether it parses");
    if (!parsed)
        return 0;

    fuzzCheck(isToken(parsed->type) && isToken(parsed->subtype), "a type or subtype that is not a token");
    for (const auto &[name, value] : parsed->parameters)
        fuzzCheck(isToken(name), "a parameter name that is not a token");
    const std::optional<std::string> named = parsed->parameter("charset");
    // Both optionals hold a value from here on, as the checks above have shown. A type without a
    // charset parameter must give ISO-8859-1.
    fuzzCheck(*charset == (named ? charsetOfName(*named) : BodyCharset::Iso88591),
              "the charset is not the one the parameter names");
    // A lookup of CHARSET, for example, must find what a lookup of charset finds.
    for (const auto &[name, value] : parsed->parameters)
        fuzzCheck(parsed->parameter(upper(name)) == parsed->parameter(name), "a parameter name's case matters");

    // Written back and parsed again, it is the same media type.
    const MediaType again = parseMediaType(written(*parsed));
    // The second parse stands outside a try block, so a written form that the parser refuses ends
    // the run too.
    fuzzCheck(again.type == parsed->type && again.subtype == parsed->subtype && again.parameters == parsed->parameters,
              "the media type does not survive being written back");
    return 0;
}

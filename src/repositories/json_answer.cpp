/*
 * Parses JSON answers with simdjson's on-demand reader and extracts the text of an "error" member.
 * Parsed values refer to the text and the parser, so parseJsonAnswer returns them together in one
 * object, while errorMemberText keeps its parser local and returns a copy.
 */
#include "repositories/json_answer.h"

#include "common/app_exception.h"

#include <array>
#include <string_view>

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString compactJson(std::string_view raw)
{
    // Dropping blanks cannot lengthen the text, so the raw size is room enough: the 10 characters
    // of { "a": 1 } shrink to 7.
    std::string compact(raw.size(), '\0');
    size_t length = 0;
    strict_json::check(simdjson::minify(raw.data(), raw.size(), compact.data(), length));
    compact.resize(length);
    return QString::fromStdString(compact);
}

// The readable text of a JSON value of a document already read through; none for null.
std::optional<QString> readableText(simdjson::ondemand::value &value)
{
    simdjson::ondemand::json_type type{};
    strict_json::check(value.type().get(type));
    switch (type) {
    case simdjson::ondemand::json_type::null: return std::nullopt;
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        strict_json::check(value.get_string().get(text));
        // The unescaped view lives in the parser's buffer, so it is copied out at once.
        return fromUtf8(text);
    }
    case simdjson::ondemand::json_type::number:
    // The raw token may carry blanks after it, hence the trimming; 1e400 comes out as "1e400".
    case simdjson::ondemand::json_type::boolean:
        // As written: a number is not converted, so none is too large to show.
        return fromUtf8(strict_json::withoutTrailingBlanks(value.raw_json_token()));
    case simdjson::ondemand::json_type::object:
    case simdjson::ondemand::json_type::array: break;
    }
    std::string_view raw;
    // The raw text keeps the blanks of the source, which compactJson then removes.
    strict_json::check(simdjson::to_json_string(value).get(raw));
    return compactJson(raw);
}

} // namespace

std::unique_ptr<JsonAnswer> parseJsonAnswer(const BackendAnswer &answer)
{
    // On the heap, the text and parser stay at one address while the pointer changes hands.
    auto json = std::make_unique<JsonAnswer>();
    json->text = bodyText(answer);
    json->root = strict_json::parseDocument(
        json->parser, simdjson::padded_string_view(json->text.data(), json->text.size(), json->text.capacity()));
    return json;
}

JsonObject requireObject(simdjson::ondemand::document &root)
{
    // An on-demand document is read forward only; without the rewind, a root already read from
    // could not be opened again.
    root.rewind();
    JsonObject object;
    if (root.get_object().get(object.object) != simdjson::SUCCESS)
        throw ConversionError(QStringLiteral("Resposta não é um objeto JSON"));
    return object;
}

std::optional<QString> errorMemberText(const std::string &paddedText)
{
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = strict_json::parseDocument(
        parser, simdjson::padded_string_view(paddedText.data(), paddedText.size(), paddedText.capacity()));
    JsonObject object = requireObject(document);
    // Stays empty both when the member is absent and when it is null, so the caller sees one case.
    std::optional<QString> error;
    static constexpr std::array<std::string_view, 1> keys{"error"};
    strict_json::readMembers(object, "Resposta de erro", keys,
                             [&error](std::size_t, simdjson::ondemand::value &value) { error = readableText(value); });
    return error;
}

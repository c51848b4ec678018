#include "repositories/json_answer.h"

#include "common/app_exception.h"

#include <string_view>

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

[[noreturn]] void throwJsonError(simdjson::error_code code)
{
    throw JsonError(QStringLiteral("Resposta não é JSON válido: ") + QString::fromUtf8(simdjson::error_message(code)));
}

std::string_view trimTrailingJsonWhitespace(std::string_view token)
{
    const size_t end = token.find_last_not_of(" \t\n\r");
    return end == std::string_view::npos ? std::string_view() : token.substr(0, end + 1);
}

QString compactJson(std::string_view raw)
{
    std::string compact(raw.size(), '\0');
    size_t length = 0;
    if (const auto code = simdjson::minify(raw.data(), raw.size(), compact.data(), length))
        throwJsonError(code);
    compact.resize(length);
    return QString::fromStdString(compact);
}

} // namespace

std::unique_ptr<JsonAnswer> parseJsonAnswer(const BackendAnswer &answer)
{
    auto json = std::make_unique<JsonAnswer>();
    json->text = bodyText(answer);
    if (const auto code = json->parser.parse(json->text).get(json->root))
        throwJsonError(code);
    return json;
}

simdjson::dom::object requireObject(simdjson::dom::element value)
{
    simdjson::dom::object object;
    if (value.get(object))
        throw ConversionError(QStringLiteral("Resposta não é um objeto JSON"));
    return object;
}

std::optional<QString> errorMemberText(const std::string &paddedText)
{
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object object;
    simdjson::ondemand::value error;
    if (const auto code = parser.iterate(paddedText).get(document))
        throwJsonError(code);
    if (document.get_object().get(object))
        throw ConversionError(QStringLiteral("Resposta não é um objeto JSON"));
    const auto lookup = object.find_field_unordered("error").get(error);
    if (lookup == simdjson::NO_SUCH_FIELD)
        return std::nullopt;
    if (lookup)
        throwJsonError(lookup);

    simdjson::ondemand::json_type type;
    if (const auto code = error.type().get(type))
        throwJsonError(code);
    switch (type) {
    case simdjson::ondemand::json_type::null:
        return std::nullopt;
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        if (const auto code = error.get_string().get(text))
            throwJsonError(code);
        return fromUtf8(text);
    }
    case simdjson::ondemand::json_type::number:
    case simdjson::ondemand::json_type::boolean:
        return fromUtf8(trimTrailingJsonWhitespace(error.raw_json_token()));
    case simdjson::ondemand::json_type::object:
    case simdjson::ondemand::json_type::array: {
        std::string_view raw;
        if (const auto code = simdjson::to_json_string(error).get(raw))
            throwJsonError(code);
        return compactJson(raw);
    }
    }
    throwJsonError(simdjson::INCORRECT_TYPE);
}

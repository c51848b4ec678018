/*
 * Looks up one member of a parsed object and copies its text into a QString, with a separate
 * error, quoting the name, for each way it can fail.
 */
#include "models/json_text_member.h"

#include "common/app_exception.h"

#include <simdjson.h>

QString textMember(const simdjson::dom::object &json, std::string_view name)
{
    const QString quotedName = u'"' + QString::fromUtf8(name.data(), qsizetype(name.size())) + u'"';
    simdjson::dom::element value;
    if (json.at_key(name).get(value))
        throw ConversionError(QStringLiteral("Campo %1 ausente").arg(quotedName));
    std::string_view text;
    // A JSON null fails here too, rather than reading as empty text.
    if (value.get(text))
        throw ConversionError(QStringLiteral("Campo %1 não é texto").arg(quotedName));
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

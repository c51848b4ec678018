#pragma once

#include <QString>

#include <string_view>

namespace simdjson::dom {
class object;
}

// The text of a record's member. Throws ConversionError when the member is absent or not text.
QString textMember(const simdjson::dom::object &json, std::string_view name);

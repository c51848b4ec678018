#include "models/ParkingSpaceModel.h"

#include "models/strict_json.h"

#include <utility>

namespace {

enum Key : std::size_t { Id, Floor, Name, IsOccupied, Type, KeyCount };
constexpr std::array<std::string_view, KeyCount> keys{"id", "floor", "name", "isOccupied", "type"};
constexpr std::string_view record = "ParkingSpaceModel";

// A list can hold a million spaces; the known types are shared rather than copied into each one.
const std::array<strict_json::SharedText, 3> &knownTypes()
{
    static const std::array<strict_json::SharedText, 3> types{{
        {"Electric", QStringLiteral("Electric")},
        {"Combustion", QStringLiteral("Combustion")},
        {"Pcd", QStringLiteral("Pcd")},
    }};
    return types;
}

} // namespace

ParkingSpaceModel::ParkingSpaceModel(Fields fields) : _fields(std::move(fields)) {}

ParkingSpaceModel ParkingSpaceModel::fromJson(JsonObject &object, TextBlocks *texts)
{
    Fields fields;
    strict_json::readFields(object, record, keys, [&](std::size_t key, simdjson::ondemand::value &value) {
        const strict_json::Field field{record, keys[key]};
        switch (key) {
        case Id: fields.id = strict_json::readText(value, field, {}, texts); break;
        case Floor: fields.floor = strict_json::readInteger(value, field); break;
        case Name: fields.name = strict_json::readText(value, field, {}, texts); break;
        case IsOccupied: fields.isOccupied = strict_json::readBoolean(value, field); break;
        case Type: fields.type = strict_json::readText(value, field, knownTypes()); break;
        }
    });
    return ParkingSpaceModel(std::move(fields));
}

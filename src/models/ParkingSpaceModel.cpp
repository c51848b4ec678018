#include "models/ParkingSpaceModel.h"

#include "models/space_types.h"
#include "models/strict_json.h"

#include <utility>

namespace {

enum Key : std::size_t { Id, Floor, Name, IsOccupied, Type, KeyCount };
constexpr std::array<std::string_view, KeyCount> keys{"id", "floor", "name", "isOccupied", "type"};
constexpr std::string_view record = "ParkingSpaceModel";

// A list can hold a million spaces; the known types are shared rather than copied into each one.
const std::array<strict_json::SharedText, spaceTypes.size()> &knownTypes()
{
    static const std::array<strict_json::SharedText, spaceTypes.size()> types = [] {
        std::array<strict_json::SharedText, spaceTypes.size()> shared;
        for (std::size_t i = 0; i < spaceTypes.size(); ++i) {
            const std::string_view name = spaceTypes[i].name;
            shared[i] = {name, QString::fromLatin1(name.data(), qsizetype(name.size()))};
        }
        return shared;
    }();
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

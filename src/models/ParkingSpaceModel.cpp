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

ParkingSpaceModel::ParkingSpaceModel(QString id, qint64 floor, QString name, bool isOccupied, QString type)
    : _id(std::move(id)), _floor(floor), _name(std::move(name)), _isOccupied(isOccupied), _type(std::move(type))
{
}

ParkingSpaceModel ParkingSpaceModel::fromJson(JsonObject &object, TextBlocks *texts)
{
    QString id;
    qint64 floor = 0;
    QString name;
    bool isOccupied = false;
    QString type;
    strict_json::readFields(object, record, keys, [&](std::size_t key, simdjson::ondemand::value &value) {
        const strict_json::Field field{record, keys[key]};
        switch (key) {
        case Id:
            id = strict_json::readText(value, field, {}, texts);
            break;
        case Floor:
            floor = strict_json::readInteger(value, field);
            break;
        case Name:
            name = strict_json::readText(value, field, {}, texts);
            break;
        case IsOccupied:
            isOccupied = strict_json::readBoolean(value, field);
            break;
        case Type:
            type = strict_json::readText(value, field, knownTypes());
            break;
        }
    });
    return ParkingSpaceModel(std::move(id), floor, std::move(name), isOccupied, std::move(type));
}

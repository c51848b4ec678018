#include "models/ParkingSpaceModel.h"

#include "models/space_types.h"
#include "models/strict_json.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

enum Key : std::size_t { Id, Floor, Name, IsOccupied, Type, KeyCount };
constexpr std::array<std::string_view, KeyCount> keys{"id", "floor", "name", "isOccupied", "type"};
constexpr std::string_view record = "ParkingSpaceModel";

// The known types' names, made once: every record of a known type shares its text.
const std::array<QString, spaceTypes.size()> &knownTypeTexts()
{
    static const std::array<QString, spaceTypes.size()> texts = [] {
        std::array<QString, spaceTypes.size()> made;
        for (std::size_t i = 0; i < spaceTypes.size(); ++i)
            made[i] = QString::fromLatin1(spaceTypes[i].name.data(), qsizetype(spaceTypes[i].name.size()));
        return made;
    }();
    return texts;
}

template<typename Matches>
std::optional<quint32> knownTypeWhere(Matches matches)
{
    for (std::size_t i = 0; i < spaceTypes.size(); ++i) {
        if (matches(i))
            return quint32(i);
    }
    return std::nullopt;
}

} // namespace

ParkingSpaceModel::ParkingSpaceModel(const Fields &fields)
    : _floor(fields.floor)
    , _idLength(quint32(fields.id.size()))
    , _nameLength(quint32(fields.name.size()))
    , _isOccupied(fields.isOccupied)
{
    const std::optional<quint32> known
        = knownTypeWhere([&fields](std::size_t i) { return knownTypeTexts()[i] == fields.type; });
    if (known) {
        _texts = TextBlockRef::holding({fields.id, fields.name});
        _type = *known;
        _typeIsKnown = 1;
    } else {
        _texts = TextBlockRef::holding({fields.id, fields.name, fields.type});
        _type = quint32(fields.type.size());
    }
}

ParkingSpaceModel ParkingSpaceModel::fromJson(JsonObject &object, TextBlocks *texts)
{
    // The texts are kept only once the record is whole, id first, then name, then a type no one
    // knows, whatever order the object lists them in.
    std::array<TextBlocks::Utf8, 3> read;
    ParkingSpaceModel space;
    bool occupied = false;
    strict_json::readFields(object, record, keys, [&](std::size_t key, simdjson::ondemand::value &value) {
        const strict_json::Field field{record, keys[key]};
        switch (key) {
        case Id: read[0] = strict_json::readTextBytes(value, field); break;
        case Floor: space._floor = strict_json::readInteger(value, field); break;
        case Name: read[1] = strict_json::readTextBytes(value, field); break;
        case IsOccupied: occupied = strict_json::readBoolean(value, field); break;
        case Type: read[2] = strict_json::readTextBytes(value, field); break;
        }
    });
    space._isOccupied = occupied;
    const std::optional<quint32> known
        = knownTypeWhere([&read](std::size_t i) { return spaceTypes[i].name == read[2].bytes; });

    TextBlocks own;
    std::array<quint32, 3> lengths{};
    const std::size_t count = known ? 2 : 3;
    TextBlocks::Placed placed = (texts ? *texts : own).place({read.data(), count}, {lengths.data(), count});
    space._texts = std::move(placed.block);
    space._idStart = placed.start;
    space._idLength = lengths[0];
    space._nameLength = lengths[1];
    space._type = known ? *known : lengths[2];
    space._typeIsKnown = known ? 1 : 0;
    return space;
}

ParkingSpaceModel::Fields ParkingSpaceModel::fields() const
{
    return {.id = id(), .floor = _floor, .name = name(), .isOccupied = isOccupied(), .type = type()};
}

QString ParkingSpaceModel::type() const
{
    return _typeIsKnown ? knownTypeTexts()[_type] : _texts.share(typeStart(), _type);
}

QStringView ParkingSpaceModel::typeView() const noexcept
{
    return _typeIsKnown ? QStringView(knownTypeTexts()[_type]) : _texts.view(typeStart(), _type);
}

bool operator==(const ParkingSpaceModel &a, const ParkingSpaceModel &b) noexcept
{
    return a.idView() == b.idView() && a._floor == b._floor && a.nameView() == b.nameView()
           && a.isOccupied() == b.isOccupied() && a.typeView() == b.typeView();
}

static_assert(sizeof(ParkingSpaceModel) == 32, "a list holds a million of them");

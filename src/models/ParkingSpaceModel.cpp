/*
 * Builds parking space records from named fields or from JSON, and gives their values back. Both
 * ways in look the type up in the table of known types, place the id, the name and, only when the
 * lookup fails, the type in one block, and pass the result to keep(), which sets the offsets,
 * lengths and flags. The accessors find each text by adding up the lengths before it, so both ways
 * must place the texts in that same order.
 */
#include "models/ParkingSpaceModel.h"

#include "models/space_types.h"
#include "models/strict_json.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// These values index `keys`, so both must list the fields in the same order, with KeyCount last.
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

// Gives the first place in the table that `matches` accepts. It takes a predicate because the
// constructor compares QStrings and fromJson raw bytes.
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

ParkingSpaceModel::ParkingSpaceModel(const Fields &fields) : _floor(fields.floor), _isOccupied(fields.isOccupied)
{
    const std::optional<quint32> known
        = knownTypeWhere([&fields](std::size_t i) { return knownTypeTexts()[i] == fields.type; });
    const std::array<QStringView, TextBlocks::mostTexts> texts{fields.id, fields.name, fields.type};
    keep(TextBlocks::placeAlone(std::span(texts).first(known ? 2 : 3)), known);
}

ParkingSpaceModel ParkingSpaceModel::fromJson(JsonObject &object, TextBlocks *texts)
{
    // The texts are kept only once the record is whole, id first, then name, then a type no one
    // knows, whatever order the object lists them in.
    std::array<TextBlocks::Utf8, TextBlocks::mostTexts> read;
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
    // The match is exact: a type that differs from a known one only in case is kept as a text of
    // its own.
    const std::optional<quint32> known
        = knownTypeWhere([&read](std::size_t i) { return spaceTypes[i].name == read[2].bytes; });
    const std::span<const TextBlocks::Utf8> kept = std::span(read).first(known ? 2 : 3);
    if (texts) {
        space.keep(texts->place(kept), known);
    } else {
        // `own` ends with this branch; the record keeps hold of the block through the reference
        // moved out of Placed.
        TextBlocks own;
        space.keep(own.place(kept), known);
    }
    return space;
}

// Lengths count characters while starts count bytes. With an id of 2 characters at byte 100 and a
// name of 3, the name starts at 102 and an unknown type at 105 in Latin-1, or at 104 and 110 in
// UTF-16.
void ParkingSpaceModel::keep(TextBlocks::Placed placed, std::optional<quint32> knownType)
{
    _texts = std::move(placed.block);
    _idStart = placed.start;
    _idLength = placed.lengths[0];
    _nameLength = placed.lengths[1];
    // One field with two meanings, told apart by _typeIsKnown, so the two must change together.
    // The third length is read only when a third text was placed.
    _type = knownType ? *knownType : placed.lengths[2];
    _typeIsKnown = knownType ? 1 : 0;
    _wide = placed.wide ? 1 : 0;
}

ParkingSpaceModel::Fields ParkingSpaceModel::fields() const
{
    return {.id = id(), .floor = _floor, .name = name(), .isOccupied = isOccupied(), .type = type()};
}

QString ParkingSpaceModel::type() const
{
    return _typeIsKnown ? knownTypeTexts()[_type] : typeView().toString();
}

QAnyStringView ParkingSpaceModel::typeView() const noexcept
{
    // A known type's view points into the static table and outlives the record; any other points
    // into the record's block.
    return _typeIsKnown ? QAnyStringView(knownTypeTexts()[_type]) : _texts.view(typeStart(), _type, _wide);
}

bool operator==(const ParkingSpaceModel &a, const ParkingSpaceModel &b) noexcept
{
    // Texts compare by content, so equal records may lie in different blocks or differ in width.
    return a.idView() == b.idView() && a._floor == b._floor && a.nameView() == b.nameView()
           && a.isOccupied() == b.isOccupied() && a.typeView() == b.typeView();
}

static_assert(sizeof(ParkingSpaceModel) == 32, "a list holds a million of them");

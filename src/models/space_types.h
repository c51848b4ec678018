#pragma once

// The space types the system knows: their names as the wire writes them (compared exactly, case
// included), the code an update sends for each, in the order the legend and the edit dialog list
// them. The record, the repository, the grid's style and the demo backend all read this table.
// Plain C++ (no Qt), so that the demo backend reads it too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class SpaceType { Electric, Combustion, Pcd };

struct SpaceTypeEntry {
    SpaceType kind;
    std::string_view name;
    int updateCode; // "parkingSpaceType" in the body of an update
};

inline constexpr std::array<SpaceTypeEntry, 3> spaceTypes{{
    {SpaceType::Electric, "Electric", 0},
    {SpaceType::Combustion, "Combustion", 1},
    {SpaceType::Pcd, "Pcd", 2},
}};

// The entry of a known type's name, or nullptr for any other text.
constexpr const SpaceTypeEntry *findSpaceType(std::string_view name)
{
    for (const SpaceTypeEntry &entry : spaceTypes) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// The entry of an update's type code, or nullptr for a code no type has.
constexpr const SpaceTypeEntry *spaceTypeOfCode(std::int64_t code)
{
    for (const SpaceTypeEntry &entry : spaceTypes) {
        if (entry.updateCode == code)
            return &entry;
    }
    return nullptr;
}

constexpr const SpaceTypeEntry &spaceTypeEntry(SpaceType kind)
{
    return spaceTypes[static_cast<std::size_t>(kind)];
}

static_assert(
    [] {
        for (std::size_t i = 0; i < spaceTypes.size(); ++i) {
            if (static_cast<std::size_t>(spaceTypes[i].kind) != i)
                return false;
        }
        return true;
    }(),
    "each type's row stands at its kind's place");

// An update sends a type text that is none of the known ones with the code of "Pcd".
inline constexpr SpaceType unknownSpaceTypeSentAs = SpaceType::Pcd;

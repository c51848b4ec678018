/*
 * Builds the parking locations in memory and turns them into JSON text. Each location is created
 * with its id and rates, then filled with spaces whose ids, in the seeded ones, derive from the
 * location's id. The order of names, most types and the occupancy come from a Dice with a fixed
 * seed per location, so editing one location's spaces leaves the others as they were. The very
 * large location is filled by a loop of its own, and both JSON writers share the conversion of a
 * single space.
 */
#include "demo_data.h"

#include "models/space_types.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

namespace backend_sim {

namespace {

using Json = nlohmann::ordered_json;

// ordered_json writes the keys in the order given here, where the plain json type would sort them.
Json toJson(const DemoSpace &space)
{
    return Json{{"id", space.id},
                {"floor", space.floor},
                {"name", space.name},
                {"isOccupied", space.isOccupied},
                {"type", space.type}};
}

Json toJson(const DemoLocation &location, bool withSpaces)
{
    // Made an array explicitly: a default Json value would be written as null when no space is
    // added.
    Json spaces = Json::array();
    if (withSpaces) {
        for (const DemoSpace &space : location.parkingSpaces)
            spaces.push_back(toJson(space));
    }
    return Json{{"id", location.id},
                {"name", location.name},
                {"address", location.address},
                {"reservationGraceInMinutes", location.reservationGraceInMinutes},
                {"cancellationFeeRate", location.cancellationFeeRate},
                {"reservationFeeRate", location.reservationFeeRate},
                {"hourlyParkingRate", location.hourlyParkingRate},
                {"parkingSpaces", std::move(spaces)}};
}

// std::mt19937's output is fixed by the standard, unlike the standard distributions and
// std::shuffle, so every platform gets the same data.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : _engine(seed) {}
    // Gives 0 to bound - 1; bound must not be 0. Each call advances the engine, so an added or
    // dropped call changes all later results.
    std::uint32_t below(std::uint32_t bound) { return _engine() % bound; }

    template<typename T>
    void shuffle(std::vector<T> &items)
    {
        // Fisher-Yates from the back: with three items, the last is swapped with one of 0 to 2,
        // then the second with one of 0 to 1. Lists of no or one item draw nothing.
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[below(static_cast<std::uint32_t>(i))]);
    }

private:
    std::mt19937 _engine;
};

// Both ends are included; a first above last gives an empty list.
std::vector<std::string> numbered(const std::string &prefix, int first, int last)
{
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n)
        names.push_back(prefix + std::to_string(n));
    return names;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> names;
    for (const auto &part : parts)
        names.insert(names.end(), part.begin(), part.end());
    return names;
}

// Counts from 1 and pads to four digits: index 0 of "loc-1" gives "loc-1-s0001".
std::string spaceId(const std::string &locationId, size_t index)
{
    char number[16];
    std::snprintf(number, sizeof number, "%04zu", index + 1);
    return locationId + "-s" + number;
}

// Most spaces burn fuel, a fair share charge electric cars, a few are reserved for disabled drivers.
std::string typeFor(Dice &dice)
{
    // Rolls 0 to 4 are combustion, 5 to 7 electric, 8 and 9 reserved: five, three and two in ten.
    const std::uint32_t roll = dice.below(10);
    const SpaceType type = roll < 5 ? SpaceType::Combustion : roll < 8 ? SpaceType::Electric : SpaceType::Pcd;
    return std::string(spaceTypeEntry(type).name);
}

// Every known type in the table's order, then a type text the client does not know.
std::string fixedType(size_t index)
{
    return index < spaceTypes.size() ? std::string(spaceTypes[index].name) : "electric";
}

// Spaces get the names shuffled, the floors the caller picks, random types and occupancy. The first
// spaces are one of each known type, and the next has a type text the client does not know.
void addSpaces(DemoLocation &location, std::vector<std::string> names, std::uint32_t seed,
               std::int64_t (*floorOf)(const std::string &name))
{
    Dice dice(seed);
    dice.shuffle(names);
    for (size_t i = 0; i < names.size(); ++i) {
        DemoSpace space;
        space.id = spaceId(location.id, i);
        space.name = names[i];
        space.floor = floorOf(names[i]);
        // The <= lets the index just past the table through, which is the one fixedType answers
        // with the unknown text. These first spaces draw no type, only occupancy.
        space.type = i <= spaceTypes.size() ? fixedType(i) : typeFor(dice);
        space.isOccupied = dice.below(3) == 0;
        location.parkingSpaces.push_back(std::move(space));
    }
}

// "A…" spaces are on the first basement, "B…" on the second, numbered ones on the ground floor
// up to 50 and on the first floor above.
std::int64_t floorBySector(const std::string &name)
{
    if (name[0] == 'A')
        return -1;
    if (name[0] == 'B')
        return -2;
    // Takes the number after the space: "Vaga 12" gives floor 0, "Vaga 99" floor 1. std::stoi
    // throws when no number is there.
    return std::stoi(name.substr(name.find(' ') + 1)) <= 50 ? 0 : 1;
}

// The large car park has one sector per floor, from the third basement up.
std::int64_t floorOfLargeCarPark(const std::string &name)
{
    // 'A' gives -3 and 'F' gives 2; other names, here the "Vaga" ones, go to floor 3.
    if (name[0] >= 'A' && name[0] <= 'F')
        return name[0] - 'A' - 3;
    return 3;
}

// The four numbers share a type, so the compiler does not notice when a caller swaps them.
DemoLocation location(std::string id, std::string name, std::string address, std::int64_t grace,
                      std::int64_t cancellationFee, std::int64_t reservationFee, std::int64_t hourlyRate)
{
    DemoLocation result;
    result.id = std::move(id);
    result.name = std::move(name);
    result.address = std::move(address);
    result.reservationGraceInMinutes = grace;
    result.cancellationFeeRate = cancellationFee;
    result.reservationFeeRate = reservationFee;
    result.hourlyParkingRate = hourlyRate;
    return result;
}

} // namespace

std::vector<DemoLocation> seededLocations()
{
    std::vector<DemoLocation> locations;

    auto paulista = location("loc-1", "Estacionamento Paulista", "Avenida Paulista, 1578 - Bela Vista, São Paulo - SP",
                             15, 10, 5, 12);
    addSpaces(paulista,
              joined({numbered("Vaga ", 1, 12),
                      {"Vaga 99", "Vaga 100", "Vaga 101", "Vaga 1000"},
                      {"A1", "A2", "A10", "A11", "B1", "B2", "B10", "B20"}}),
              11, floorBySector);
    locations.push_back(std::move(paulista));

    auto centro
        = location("loc-2", "Garagem Centro Histórico", "Rua XV de Novembro, 300 - Centro, Curitiba - PR", 10, 8, 4, 9);
    addSpaces(centro,
              {"Vaga 1", "Vaga 2", "Vaga 9", "Vaga 10", "Vaga 11", "Vaga 100", "A1", "A2", "A10", "B1", "B2", "B3"}, 22,
              floorBySector);
    locations.push_back(std::move(centro));

    auto praia = location("loc-3", "Shopping Praia de Iracema", "Avenida Beira-Mar, 4200 - Meireles, Fortaleza - CE",
                          20, 15, 6, 10);
    addSpaces(praia, joined({numbered("Vaga ", 1, 39), {"Vaga 100"}, numbered("A", 1, 10), numbered("B", 1, 10)}), 33,
              floorBySector);
    locations.push_back(std::move(praia));

    auto aeroporto = location("loc-4", "Aeroporto Regional - Estacionamento Geral",
                              "Rodovia dos Bandeirantes, km 45 - Distrito Industrial, Jundiaí - SP", 30, 20, 8, 15);
    // Six sectors of 500 and 2400 numbered spaces make 5400.
    addSpaces(aeroporto,
              joined({numbered("A", 1, 500), numbered("B", 1, 500), numbered("C", 1, 500), numbered("D", 1, 500),
                      numbered("E", 1, 500), numbered("F", 1, 500), numbered("Vaga ", 1, 2400)}),
              44, floorOfLargeCarPark);
    locations.push_back(std::move(aeroporto));

    return locations;
}

std::vector<DemoLocation> locationsWithLargeOne(int spaces)
{
    std::vector<DemoLocation> locations = seededLocations();
    auto eventos = location("loc-5", "Arena de Eventos - Estacionamento Geral",
                            "Avenida das Nações, 1000 - Parque Olímpico, Rio de Janeiro - RJ", 45, 25, 10, 20);
    // A negative count is treated as 0, and the location is then added without spaces.
    std::vector<std::uint32_t> numbers(static_cast<size_t>(std::max(spaces, 0)));
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<std::uint32_t>(i + 1);
    Dice dice(55);
    dice.shuffle(numbers);
    eventos.parkingSpaces.reserve(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        char id[48];
        // The last group is the index in hex, so ids stay unique even when the random first group
        // repeats. The text is 36 characters long and fits the buffer.
        std::snprintf(id, sizeof id, "%08x-5717-4562-b3fc-%012zx", dice.below(0xFFFFFFFFu), i);
        DemoSpace space;
        space.id = id;
        space.name = "Vaga " + std::to_string(numbers[i]);
        // Floors run from -3 to 4: number 8 gives -3, number 7 gives 4. The cast comes before the
        // subtraction because unsigned arithmetic would wrap below zero.
        space.floor = static_cast<std::int64_t>(numbers[i] % 8) - 3;
        // Indexes 3, 100, 197 and so on get the unknown type and skip the type draw.
        space.type = i % 97 == 3 ? "electric" : typeFor(dice);
        space.isOccupied = dice.below(3) == 0;
        eventos.parkingSpaces.push_back(std::move(space));
    }
    locations.push_back(std::move(eventos));
    return locations;
}

std::string locationListJson(const std::vector<DemoLocation> &locations, bool withSpaces)
{
    Json list = Json::array();
    for (const DemoLocation &location : locations)
        list.push_back(toJson(location, withSpaces));
    // An empty list gives "[]". dump() throws when a string is not valid UTF-8.
    return list.dump();
}

std::string parkingSpaceJson(const DemoSpace &space)
{
    return toJson(space).dump();
}

} // namespace backend_sim

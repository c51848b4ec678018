#pragma once

// The demo backend's data: parking locations with their spaces, as the location list sends them.

#include <cstdint>
#include <string>
#include <vector>

namespace backend_sim {

struct DemoSpace {
    std::string id;
    std::int64_t floor = 0;
    std::string name;
    bool isOccupied = false;
    std::string type; // a name of models/space_types.h, or a text the client does not know

    bool operator==(const DemoSpace &) const = default;
};

struct DemoLocation {
    std::string id;
    std::string name;
    std::string address;
    std::int64_t reservationGraceInMinutes = 0;
    std::int64_t cancellationFeeRate = 0;
    std::int64_t reservationFeeRate = 0;
    std::int64_t hourlyParkingRate = 0;
    std::vector<DemoSpace> parkingSpaces;
};

// The same data on every call: three locations of 10 to 60 spaces, whose names are listed out of
// order and mix "Vaga 9", "Vaga 10", "Vaga 100", "A10" and "B2"; each has spaces of the three known
// types, one of the unknown type "electric", and some occupied ones. A fourth, large location
// has more than 5,000 spaces.
std::vector<DemoLocation> seededLocations();

// The seeded locations and a fifth, last one with `spaces` spaces named "Vaga 1" to "Vaga <spaces>"
// in shuffled order, whose ids are UUIDs as a production backend writes them: a very large location.
std::vector<DemoLocation> locationsWithLargeOne(int spaces);

// The locations as the location list answers them: a JSON array of location objects, whose
// "parkingSpaces" is empty unless withSpaces.
std::string locationListJson(const std::vector<DemoLocation> &locations, bool withSpaces = true);

// The space as a space update answers it: a JSON object.
std::string parkingSpaceJson(const DemoSpace &space);

} // namespace backend_sim

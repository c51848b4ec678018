/*
 * Builds a location from one JSON object: the callback gets each key as its place in a fixed
 * table, and a switch stores the value in the matching member. The parking spaces are either read
 * in place or moved out of lists read beforehand. Those lists are matched by position alone, so
 * the objects must be read in the order of their lists.
 */
#include "models/LocationModel.h"

#include "models/strict_json.h"
#include "models/text_blocks.h"

namespace {

// Each enumerator is the place of its name in `keys`, so both must change together and in the same
// order: HourlyParkingRate is 6, and keys[6] is "hourlyParkingRate".
enum Key : std::size_t {
    Id,
    Name,
    Address,
    ReservationGraceInMinutes,
    CancellationFeeRate,
    ReservationFeeRate,
    HourlyParkingRate,
    ParkingSpaces,
    KeyCount
};
constexpr std::array<std::string_view, KeyCount> keys{"id",
                                                      "name",
                                                      "address",
                                                      "reservationGraceInMinutes",
                                                      "cancellationFeeRate",
                                                      "reservationFeeRate",
                                                      "hourlyParkingRate",
                                                      "parkingSpaces"};
constexpr std::string_view record = "LocationModel";

LocationModel::SpacesReadApart::List takeSpacesReadApart(simdjson::ondemand::value &value,
                                                         const strict_json::Field &field,
                                                         LocationModel::SpacesReadApart &apart)
{
    simdjson::ondemand::array list;
    bool empty = false;
    // The array must open before it can be asked whether it is empty, and the last test keeps the
    // index below within `lists`.
    if (value.get_array().get(list) != simdjson::SUCCESS || list.is_empty().get(empty) != simdjson::SUCCESS || !empty
        || apart.taken == apart.lists.size())
        strict_json::throwWrongKind(value, field, "uma lista lida à parte");
    // The emptied entry stays in the vector, so `taken` alone marks progress: with three lists,
    // the third call makes it 3 and a fourth throws.
    return std::move(apart.lists[apart.taken++]);
}

} // namespace

LocationModel LocationModel::fromJson(JsonObject &object, SpacesReadApart *apart)
{
    LocationModel location;
    strict_json::readFields(object, record, keys, [&](std::size_t key, simdjson::ondemand::value &value) {
        const strict_json::Field field{record, keys[key]};
        switch (key) {
        case Id: location._id = strict_json::readText(value, field); break;
        case Name: location._name = strict_json::readText(value, field); break;
        case Address: location._address = strict_json::readText(value, field); break;
        case ReservationGraceInMinutes:
            location._reservationGraceInMinutes = strict_json::readInteger(value, field);
            break;
        case CancellationFeeRate: location._cancellationFeeRate = strict_json::readInteger(value, field); break;
        case ReservationFeeRate: location._reservationFeeRate = strict_json::readInteger(value, field); break;
        case HourlyParkingRate: location._hourlyParkingRate = strict_json::readInteger(value, field); break;
        case ParkingSpaces: {
            if (apart) {
                LocationModel::SpacesReadApart::List list = takeSpacesReadApart(value, field, *apart);
                location._parkingSpaces = std::move(list.spaces);
                // This can be true while the spaces are still empty: PieceReader marks a list read
                // in several ordered batches here and fills in its records afterwards.
                location._spacesInDisplayOrder = list.inDisplayOrder;
                break;
            }
            // The spaces' texts share blocks that belong to this location's spaces alone.
            TextBlocks texts;
            std::vector<ParkingSpaceModel> &spaces = location._parkingSpaces;
            strict_json::readObjects(
                value, field, [&spaces](std::size_t count) { spaces.reserve(count); },
                [&spaces, &texts](JsonObject &space) { spaces.push_back(ParkingSpaceModel::fromJson(space, &texts)); });
            break;
        }
        }
    });
    return location;
}

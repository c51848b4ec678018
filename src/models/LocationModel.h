#pragma once

#include "models/ParkingSpaceModel.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <vector>

struct JsonObject; // models/strict_json.h

// One location of the parking operator, with its parking spaces in the order the backend sent them,
// or in display order where the reading put them so (models/location_list_pieces.h tells how a
// reading asked for that order may leave the others). Only the spaces change after reading: the
// management screen sorts them and replaces single ones.
class LocationModel {
public:
    // Space lists read apart from the objects of their locations, in the order they stand in the
    // document: each object's "parkingSpaces" then holds an empty list, and the next of these
    // stands for it.
    struct SpacesReadApart {
        struct List {
            std::vector<ParkingSpaceModel> spaces;
            bool inDisplayOrder = false; // put in display order by the reading
        };
        std::vector<List> lists;
        std::size_t taken = 0;
    };

    // Reads the keys "id", "name", "address", "reservationGraceInMinutes", "cancellationFeeRate",
    // "reservationFeeRate", "hourlyParkingRate" and "parkingSpaces" (an array of space objects)
    // strictly, as ParkingSpaceModel::fromJson does. Throws ConversionError or JsonError. With
    // apart, the spaces are taken from there: an object's list that is not empty, or none left to
    // take, throws ConversionError.
    static LocationModel fromJson(JsonObject &object, SpacesReadApart *apart = nullptr);

    const QString &id() const noexcept { return _id; }
    const QString &name() const noexcept { return _name; }
    const QString &address() const noexcept { return _address; }
    qint64 reservationGraceInMinutes() const noexcept { return _reservationGraceInMinutes; }
    qint64 cancellationFeeRate() const noexcept { return _cancellationFeeRate; }
    qint64 reservationFeeRate() const noexcept { return _reservationFeeRate; }
    qint64 hourlyParkingRate() const noexcept { return _hourlyParkingRate; }
    const std::vector<ParkingSpaceModel> &parkingSpaces() const noexcept { return _parkingSpaces; }
    std::vector<ParkingSpaceModel> &parkingSpaces() noexcept { return _parkingSpaces; }
    // Whether the reading gave the spaces in display order (models/parking_space_order.h) rather
    // than in the order the backend sent them.
    bool spacesInDisplayOrder() const noexcept { return _spacesInDisplayOrder; }

    friend bool operator==(const LocationModel &, const LocationModel &) = default;

private:
    LocationModel() = default;

    QString _id;
    QString _name;
    QString _address;
    qint64 _reservationGraceInMinutes = 0;
    qint64 _cancellationFeeRate = 0;
    qint64 _reservationFeeRate = 0;
    qint64 _hourlyParkingRate = 0;
    std::vector<ParkingSpaceModel> _parkingSpaces;
    bool _spacesInDisplayOrder = false;
};

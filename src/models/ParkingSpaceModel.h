#pragma once

#include <QString>
#include <QtGlobal>

struct JsonObject; // models/strict_json.h
class TextBlocks;  // models/text_blocks.h

// One parking space as the backend lists it. A value: edits make a new record with the same id.
class ParkingSpaceModel {
public:
    ParkingSpaceModel(QString id, qint64 floor, QString name, bool isOccupied, QString type);

    // Reads the keys "id", "floor", "name", "isOccupied" and "type" strictly: each must be present
    // once, with exactly the JSON kind of its field. Throws ConversionError or JsonError. The id
    // and name are kept in `texts` when given, shared with the other spaces read there.
    static ParkingSpaceModel fromJson(JsonObject &object, TextBlocks *texts = nullptr);

    const QString &id() const noexcept { return _id; }
    qint64 floor() const noexcept { return _floor; }
    const QString &name() const noexcept { return _name; }
    bool isOccupied() const noexcept { return _isOccupied; }
    // Kept exactly as received; "Electric", "Combustion" and "Pcd" are the known types.
    const QString &type() const noexcept { return _type; }

    friend bool operator==(const ParkingSpaceModel &, const ParkingSpaceModel &) = default;

private:
    QString _id;
    qint64 _floor;
    QString _name;
    bool _isOccupied;
    QString _type;
};

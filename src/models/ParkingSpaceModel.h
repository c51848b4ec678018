#pragma once

#include <QString>
#include <QtGlobal>

struct JsonObject; // models/strict_json.h
class TextBlocks;  // models/text_blocks.h

// One parking space as the backend lists it. A value: edits make a new record with the same id.
class ParkingSpaceModel {
public:
    // The record's fields by name: ParkingSpaceModel({.id = ..., .floor = ..., .name = ...,
    // .isOccupied = ..., .type = ...}). An edit copies them with fields(), changes what it edits
    // and makes a new record of them.
    struct Fields {
        QString id;
        qint64 floor = 0;
        QString name;
        bool isOccupied = false;
        // Kept exactly as received; the known types are those of models/space_types.h.
        QString type;

        friend bool operator==(const Fields &, const Fields &) = default;
    };

    explicit ParkingSpaceModel(Fields fields);

    // Reads the keys "id", "floor", "name", "isOccupied" and "type" strictly: each must be present
    // once, with exactly the JSON kind of its field. Throws ConversionError or JsonError. The id
    // and name are kept in `texts` when given, shared with the other spaces read there.
    static ParkingSpaceModel fromJson(JsonObject &object, TextBlocks *texts = nullptr);

    const Fields &fields() const noexcept { return _fields; }
    const QString &id() const noexcept { return _fields.id; }
    qint64 floor() const noexcept { return _fields.floor; }
    const QString &name() const noexcept { return _fields.name; }
    bool isOccupied() const noexcept { return _fields.isOccupied; }
    const QString &type() const noexcept { return _fields.type; }

    friend bool operator==(const ParkingSpaceModel &, const ParkingSpaceModel &) = default;

private:
    Fields _fields;
};

#pragma once

#include "models/text_blocks.h"

#include <QAnyStringView>
#include <QString>
#include <QtGlobal>

#include <optional>

struct JsonObject; // models/strict_json.h

// One parking space as the backend lists it. A value: edits make a new record with the same id.
//
// A list can hold a million spaces, so a record is small: its id, its name and a type no one knows
// lie one after the other in a block of text shared with the other spaces read with it, in Latin-1
// where they can (models/text_blocks.h), and a known type is its place in the table of known types.
// The views it hands out show that storage; the QStrings are made on request.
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

    explicit ParkingSpaceModel(const Fields &fields);
    // An empty record, as one moved from: no texts, floor 0, a type no one knows.
    ParkingSpaceModel() = default;

    // Reads the keys "id", "floor", "name", "isOccupied" and "type" strictly: each must be present
    // once, with exactly the JSON kind of its field. Throws ConversionError or JsonError. The id
    // and name are kept in `texts` when given, shared with the other spaces read there.
    static ParkingSpaceModel fromJson(JsonObject &object, TextBlocks *texts = nullptr);

    Fields fields() const;
    QString id() const { return idView().toString(); }
    QAnyStringView idView() const noexcept { return _texts.view(_idStart, _idLength, _wide); }
    qint64 floor() const noexcept { return _floor; }
    QString name() const { return nameView().toString(); }
    QAnyStringView nameView() const noexcept { return _texts.view(nameStart(), _nameLength, _wide); }
    bool isOccupied() const noexcept { return _isOccupied; }
    QString type() const;
    QAnyStringView typeView() const noexcept;

    friend bool operator==(const ParkingSpaceModel &a, const ParkingSpaceModel &b) noexcept;

private:
    void keep(TextBlocks::Placed placed, std::optional<quint32> knownType);
    quint32 charSize() const noexcept { return _wide ? 2 : 1; }
    quint32 nameStart() const noexcept { return _idStart + _idLength * charSize(); }
    quint32 typeStart() const noexcept { return nameStart() + _nameLength * charSize(); }

    TextBlockRef _texts;
    qint64 _floor = 0;
    // Byte offset of the id in _texts; the name follows it, then a type no one knows.
    quint32 _idStart = 0;
    quint32 _idLength = 0;
    quint32 _nameLength : 31 = 0;
    quint32 _isOccupied : 1 = 0;
    // The place of a known type in models/space_types.h, or the length of a type text in _texts.
    quint32 _type : 30 = 0;
    quint32 _typeIsKnown : 1 = 0;
    // Whether the texts are in UTF-16 rather than Latin-1.
    quint32 _wide : 1 = 0;
};

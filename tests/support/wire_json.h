#pragma once

// The JSON of spaces, locations, location lists and space updates, written byte for byte as the
// backend sends them and as the client sends its updates: keys in the wire's order, no blanks,
// texts escaped as JSON requires and otherwise passed through as given. Tests name only the fields
// they care about; the rest keep the defaults below.
//
//   wire_json::locationList({{.id = "l-1", .parkingSpaces = {{.id = "s-1", .type = "Electric"}}}})
//   wire_json::update({.floor = -2, .parkingSpaceName = "Vaga 77", .parkingSpaceType = 0})
//
// A body whose point is its own bytes (a malformed one, a key order, a key twice) is written by hand
// where it is used, or made from one of these with `replaced`, so that the hand-made bytes are only
// the ones that matter.

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wire_json {

struct Space {
    std::string id = "s-1";
    std::int64_t floor = 0;
    std::string name = "Vaga 1";
    bool isOccupied = false;
    std::string type = "Pcd";
};

struct Location {
    std::string id = "l-1";
    std::string name = "Centro";
    std::string address = "Rua A, 1";
    std::int64_t reservationGraceInMinutes = 15;
    std::int64_t cancellationFeeRate = 10;
    std::int64_t reservationFeeRate = 5;
    std::int64_t hourlyParkingRate = 12;
    std::vector<Space> parkingSpaces = {};
};

// The body of a space's update, as the client sends it.
struct Update {
    std::int64_t floor = 0;
    std::string parkingSpaceName = "Vaga 1";
    int parkingSpaceType = 0;
    bool isOccupied = false;
};

// Appending into one buffer, for lists too large to be written as one vector of locations (a
// benchmark's million spaces): Bytes is std::string or QByteArray, anything with
// append(const char *, size). A list is "[", its locations with their spaces, "]":
//
//   Appender<QByteArray> out(body);
//   out.openList();
//   out.openLocation(location);          // its parkingSpaces are not written
//   out.space(space); out.space(space);  // the location's spaces, one by one
//   out.closeLocation();
//   out.closeList();
template<typename Bytes>
class Appender {
public:
    explicit Appender(Bytes &out) : _out(out) {}

    void openList()
    {
        raw("[");
        flush();
        _first = true;
    }
    void closeList()
    {
        raw("]");
        flush();
        _first = false;
    }

    void openLocation(const Location &location)
    {
        comma();
        raw("{\"id\":");
        text(location.id);
        raw(",\"name\":");
        text(location.name);
        raw(",\"address\":");
        text(location.address);
        raw(",\"reservationGraceInMinutes\":");
        integer(location.reservationGraceInMinutes);
        raw(",\"cancellationFeeRate\":");
        integer(location.cancellationFeeRate);
        raw(",\"reservationFeeRate\":");
        integer(location.reservationFeeRate);
        raw(",\"hourlyParkingRate\":");
        integer(location.hourlyParkingRate);
        raw(",\"parkingSpaces\":[");
        flush();
        _first = true;
    }
    void closeLocation()
    {
        raw("]}");
        flush();
        _first = false;
    }
    // A location with its spaces.
    void location(const Location &location)
    {
        openLocation(location);
        for (const Space &each : location.parkingSpaces)
            space(each);
        closeLocation();
    }

    void space(const Space &space)
    {
        comma();
        raw("{\"id\":");
        text(space.id);
        raw(",\"floor\":");
        integer(space.floor);
        raw(",\"name\":");
        text(space.name);
        raw(",\"isOccupied\":");
        boolean(space.isOccupied);
        raw(",\"type\":");
        text(space.type);
        raw("}");
        flush();
        _first = false;
    }

    void update(const Update &update)
    {
        raw("{\"floor\":");
        integer(update.floor);
        raw(",\"parkingSpaceName\":");
        text(update.parkingSpaceName);
        raw(",\"parkingSpaceType\":");
        integer(update.parkingSpaceType);
        raw(",\"isOccupied\":");
        boolean(update.isOccupied);
        raw("}");
        flush();
    }

private:
    // Pieces gather in _scratch and reach the buffer once per call: appending many short pieces
    // to a QByteArray one by one costs more than writing them.
    void raw(std::string_view bytes) { _scratch.append(bytes); }
    void flush()
    {
        _out.append(_scratch.data(), _scratch.size());
        _scratch.clear();
    }
    void comma()
    {
        if (!_first)
            raw(",");
        _first = false;
    }
    void integer(std::int64_t value)
    {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        raw(std::string_view(digits, std::size_t(written.ptr - digits)));
    }
    void boolean(bool value) { raw(value ? "true" : "false"); }
    // As the backend's JSON writer escapes: the quote, the backslash and control characters; every
    // other byte, UTF-8 or not, goes out as given.
    void text(std::string_view value)
    {
        raw("\"");
        std::size_t plain = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const auto byte = static_cast<unsigned char>(value[i]);
            if (byte >= 0x20 && byte != '"' && byte != '\\')
                continue;
            raw(value.substr(plain, i - plain));
            plain = i + 1;
            escape(byte);
        }
        raw(value.substr(plain));
        raw("\"");
    }
    void escape(unsigned char byte)
    {
        switch (byte) {
        case '"': raw("\\\""); return;
        case '\\': raw("\\\\"); return;
        case '\b': raw("\\b"); return;
        case '\f': raw("\\f"); return;
        case '\n': raw("\\n"); return;
        case '\r': raw("\\r"); return;
        case '\t': raw("\\t"); return;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            raw(std::string_view(escaped, sizeof escaped));
        }
        }
    }

    Bytes &_out;
    std::string _scratch;
    bool _first = true;
};

inline std::string space(const Space &space)
{
    std::string out;
    Appender(out).space(space);
    return out;
}

inline std::string location(const Location &location)
{
    std::string out;
    Appender(out).location(location);
    return out;
}

inline std::string locationList(const std::vector<Location> &locations)
{
    std::string out;
    Appender appender(out);
    appender.openList();
    for (const Location &location : locations)
        appender.location(location);
    appender.closeList();
    return out;
}

inline std::string update(const Update &update)
{
    std::string out;
    Appender(out).update(update);
    return out;
}

// The text with its first `from` made `to`: a hand-made change of written bytes. `from` must occur.
inline std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::invalid_argument("wire_json::replaced: \"" + std::string(from) + "\" does not occur");
    return text.replace(at, from.size(), to);
}

} // namespace wire_json

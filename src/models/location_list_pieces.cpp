#include "models/location_list_pieces.h"

#include "common/app_exception.h"
#include "models/strict_json.h"
#include "models/text_blocks.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr std::string_view spacesKey = "parkingSpaces";
// How deep a location's keys lie: in the list of locations, in the location.
constexpr int locationKeyDepth = 2;
// How much deeper than in a piece a space lies in the document: in its list, in its location.
constexpr int spaceDepthInDocument = 2;

// The fewest bytes a space and the comma after it take: {"id":"","floor":0,"name":"",
// "isOccupied":true,"type":""},
constexpr std::size_t smallestSpaceBytes = 58;

// Thrown to give up reading in pieces.
struct NotInPieces {};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class PieceReader {
public:
    PieceReader(std::string_view text, std::size_t pieceBytes) : _text(text), _pieceBytes(pieceBytes) {}

    std::vector<LocationModel> read();

private:
    std::size_t skipBlanks(std::size_t at) const;
    // Passes over the string whose opening quote is at `at`; returns the position of its closing
    // quote.
    std::size_t passString(std::size_t at) const;
    // Reads the spaces of a list whose "[" is just before `at`, into the next list read apart.
    // Returns the position of the list's "]".
    std::size_t readSpaces(std::size_t at);
    // Reads the spaces written from `from` up to `to`, which must be one or more whole spaces.
    void readPiece(std::size_t from, std::size_t to, TextBlocks &texts, std::vector<ParkingSpaceModel> &spaces);
    // The position of the last "," that follows a "}" in [from, to), or `to` when there is none.
    std::size_t lastCommaAfterObject(std::size_t from, std::size_t to) const;
    // Adds the text up to `to` to the outline.
    void keepUpTo(std::size_t to);

    std::string_view _text;
    std::size_t _pieceBytes;
    std::string _outline; // the document with every list of spaces emptied
    std::size_t _kept = 0;
    std::string _piece;
    LocationModel::SpacesReadApart _apart;
};

std::size_t PieceReader::skipBlanks(std::size_t at) const
{
    while (at < _text.size() && isBlank(_text[at]))
        ++at;
    return at;
}

std::size_t PieceReader::passString(std::size_t at) const
{
    for (++at; at < _text.size(); ++at) {
        if (_text[at] == '"')
            return at;
        if (_text[at] == '\\')
            ++at;
    }
    throw NotInPieces{};
}

void PieceReader::keepUpTo(std::size_t to)
{
    _outline.append(_text.substr(_kept, to - _kept));
    _kept = to;
}

std::vector<LocationModel> PieceReader::read()
{
    std::size_t at = skipBlanks(0);
    if (at == _text.size() || _text[at] != '[')
        throw NotInPieces{};
    int depth = 0;
    // The last string closed among a location's keys and values. A key written with escapes is
    // not taken for the spaces' key here; if it is that key once unescaped, its list is read in
    // the outline, where it is not the empty list read apart that the location expects.
    std::string_view lastString;
    for (; at < _text.size(); ++at) {
        switch (_text[at]) {
        case '"': {
            const std::size_t open = at;
            at = passString(at);
            if (depth == locationKeyDepth)
                lastString = _text.substr(open + 1, at - open - 1);
            break;
        }
        case '[':
        case '{':
            ++depth;
            // The list of locations holds objects; anything else is read whole, and fails there.
            if ((depth == 1 && _text[at] != '[') || (depth == 2 && _text[at] != '{'))
                throw NotInPieces{};
            break;
        case ']':
        case '}':
            if (--depth < 0)
                throw NotInPieces{};
            break;
        case ':': {
            if (depth != locationKeyDepth)
                break;
            const std::size_t open = skipBlanks(at + 1);
            if (lastString != spacesKey || open == _text.size() || _text[open] != '[')
                break;
            keepUpTo(open + 1);
            const std::size_t close = readSpaces(open + 1);
            _kept = close; // the list's "]" goes on in the outline
            at = close;
            break;
        }
        default: break;
        }
    }
    keepUpTo(_text.size());

    std::vector<LocationModel> locations;
    strict_json::readObjectArray(_outline, "lista de localizações", [this, &locations](JsonObject &object) {
        locations.push_back(LocationModel::fromJson(object, &_apart));
    });
    if (_apart.taken != _apart.lists.size())
        throw NotInPieces{};
    return locations;
}

std::size_t PieceReader::readSpaces(std::size_t at)
{
    std::vector<ParkingSpaceModel> &spaces = _apart.lists.emplace_back();
    const std::size_t first = skipBlanks(at);
    if (first < _text.size() && _text[first] == ']')
        return first;
    // Room for as many spaces as the list can hold, up to its first "]" (its end, unless a text
    // holds one): the records are not moved as the list grows, and what is left unused is never
    // touched.
    const void *firstClose = std::memchr(_text.data() + at, ']', _text.size() - at);
    const std::size_t listBytes
        = firstClose ? std::size_t(static_cast<const char *>(firstClose) - _text.data()) - at : _text.size() - at;
    spaces.reserve(listBytes / smallestSpaceBytes + 1);
    // The spaces' texts share blocks that belong to this list alone, as when read whole.
    TextBlocks texts;
    for (;;) {
        const std::size_t ahead = std::min(_text.size() - at, _pieceBytes);
        if (const void *close = std::memchr(_text.data() + at, ']', ahead)) {
            const std::size_t end = std::size_t(static_cast<const char *>(close) - _text.data());
            readPiece(at, end, texts, spaces);
            return end;
        }
        const std::size_t comma = lastCommaAfterObject(at, at + ahead);
        if (comma == at + ahead)
            throw NotInPieces{};
        readPiece(at, comma, texts, spaces);
        at = comma + 1;
    }
}

std::size_t PieceReader::lastCommaAfterObject(std::size_t from, std::size_t to) const
{
    // A space is about a hundred bytes: the last one in the run is near its end.
    for (std::size_t at = to; at > from + 1;) {
        --at;
        if (_text[at] == ',' && _text[at - 1] == '}')
            return at;
    }
    return to;
}

void PieceReader::readPiece(std::size_t from, std::size_t to, TextBlocks &texts, std::vector<ParkingSpaceModel> &spaces)
{
    _piece.assign(1, '[');
    _piece.append(_text.substr(from, to - from));
    _piece.push_back(']');
    const std::size_t before = spaces.size();
    const strict_json::PieceDepth depth(spaceDepthInDocument);
    strict_json::readObjectArray(_piece, "ParkingSpaceModel", [&spaces, &texts](JsonObject &space) {
        spaces.push_back(ParkingSpaceModel::fromJson(space, &texts));
    });
    // A run with no space in it stands where the list has a stray comma.
    if (spaces.size() == before)
        throw NotInPieces{};
}

} // namespace

std::optional<std::vector<LocationModel>> readLocationListInPieces(std::string_view text, std::size_t pieceBytes)
{
    try {
        return PieceReader(text, pieceBytes).read();
    } catch (const NotInPieces &) {
    } catch (const PlatformError &) {
    }
    return std::nullopt;
}

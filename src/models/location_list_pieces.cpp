#include "models/location_list_pieces.h"

#include "common/app_exception.h"
#include "common/parallel_runs.h"
#include "models/strict_json.h"
#include "models/text_blocks.h"

#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <utility>

namespace {

constexpr std::string_view spacesKey = "parkingSpaces";
// How deep a location's keys lie: in the list of locations, in the location.
constexpr int locationKeyDepth = 2;
// How much deeper than in a piece a space lies in the document: in its list, in its location.
constexpr int spaceDepthInDocument = 2;

// Each thread reads at least this many pieces (8 MiB): for fewer, starting a thread and its parser
// costs about as much as it saves, and the memory a thread's allocator keeps once it has ended
// (about 3 MiB) would be a large share of what the list takes.
constexpr std::size_t piecesForAThread = 32;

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
    // The bytes of a list's spaces from `at`, cut where pieces may end: each piece's last byte is
    // followed by a comma, the last one's by the list's "]".
    struct Piece {
        std::size_t from;
        std::size_t to;
    };
    std::vector<Piece> cutSpaces(std::size_t at) const;
    // Room for as many spaces as the bytes from `from` up to `to` hold, so that the records are
    // not moved as they are read, up to strict_json::maxAnnouncedElements.
    std::size_t roomFor(std::size_t from, std::size_t to) const;
    // Reads the pieces in order, each of which must be one or more whole spaces.
    void readPieces(std::span<const Piece> pieces, std::vector<ParkingSpaceModel> &spaces) const;
    // The position of the last "," that follows a "}" in [from, to), or `to` when there is none.
    std::size_t lastCommaAfterObject(std::size_t from, std::size_t to) const;
    // Adds the text up to `to` to the outline.
    void keepUpTo(std::size_t to);

    std::string_view _text;
    std::size_t _pieceBytes;
    std::string _outline; // the document with every list of spaces emptied
    std::size_t _kept = 0;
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
    const std::vector<Piece> pieces = cutSpaces(at);
    const std::size_t threads = runsFor(pieces.size(), piecesForAThread);
    if (threads == 1) {
        spaces.reserve(roomFor(pieces.front().from, pieces.back().to));
        readPieces(pieces, spaces);
        return pieces.back().to;
    }
    // Each thread reads a run of consecutive pieces into records of its own, which then follow
    // one another in the order of their runs.
    std::vector<std::vector<ParkingSpaceModel>> runs(threads);
    inRuns(pieces.size(), threads, [&](std::size_t run, std::size_t from, std::size_t to) {
        const std::span<const Piece> own = std::span(pieces).subspan(from, to - from);
        runs[run].reserve(roomFor(own.front().from, own.back().to));
        readPieces(own, runs[run]);
    });
    std::size_t read = 0;
    for (const std::vector<ParkingSpaceModel> &run : runs)
        read += run.size();
    spaces.reserve(read);
    // Each run goes as soon as its records have moved on, so that the records are held about once.
    for (std::vector<ParkingSpaceModel> &run : runs) {
        spaces.insert(spaces.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        run = {};
    }
    return pieces.back().to;
}

std::vector<PieceReader::Piece> PieceReader::cutSpaces(std::size_t at) const
{
    std::vector<Piece> pieces;
    for (;;) {
        const std::size_t ahead = std::min(_text.size() - at, _pieceBytes);
        if (const void *close = std::memchr(_text.data() + at, ']', ahead)) {
            pieces.push_back({at, std::size_t(static_cast<const char *>(close) - _text.data())});
            return pieces;
        }
        const std::size_t comma = lastCommaAfterObject(at, at + ahead);
        if (comma == at + ahead)
            throw NotInPieces{};
        pieces.push_back({at, comma});
        at = comma + 1;
    }
}

std::size_t PieceReader::roomFor(std::size_t from, std::size_t to) const
{
    // Each space opens one object; a text or a value no record names may open more, so the room
    // is bounded as when the list is read whole. A space is about a hundred bytes, so memchr's
    // search over many bytes at a time counts them quickly.
    std::size_t objects = 0;
    const char *const end = _text.data() + to;
    for (const char *at = _text.data() + from;
         objects < strict_json::maxAnnouncedElements
         && (at = static_cast<const char *>(std::memchr(at, '{', std::size_t(end - at))));
         ++at)
        ++objects;
    return objects;
}

void PieceReader::readPieces(std::span<const Piece> pieces, std::vector<ParkingSpaceModel> &spaces) const
{
    // The spaces' texts share blocks that belong to these spaces alone.
    TextBlocks texts;
    std::string piece;
    const strict_json::PieceDepth depth(spaceDepthInDocument);
    for (const Piece &each : pieces) {
        piece.assign(1, '[');
        piece.append(_text.substr(each.from, each.to - each.from));
        piece.push_back(']');
        const std::size_t before = spaces.size();
        strict_json::readObjectArray(piece, "ParkingSpaceModel", [&spaces, &texts](JsonObject &space) {
            spaces.push_back(ParkingSpaceModel::fromJson(space, &texts));
        });
        // A piece with no space in it stands where the list has a stray comma.
        if (spaces.size() == before)
            throw NotInPieces{};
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

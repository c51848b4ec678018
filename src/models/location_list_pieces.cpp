#include "models/location_list_pieces.h"

#include "common/app_exception.h"
#include "common/fresh_memory.h"
#include "common/parallel_runs.h"
#include "common/release_off_thread.h"
#include "models/parking_space_order.h"
#include "models/strict_json.h"
#include "models/text_blocks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr std::string_view spacesKey = "parkingSpaces";
// How deep a location's keys lie: in the list of locations, in the location.
constexpr int locationKeyDepth = 2;
// How much deeper than in a piece a space lies in the document: in its list, in its location.
constexpr int spaceDepthInDocument = 2;

// Threads beside the one that cuts are started only once a document has shown this many pieces
// (16 MiB): for a shorter one, starting a thread and its parser costs about as much as it saves,
// and the memory a thread's allocator keeps once it has ended (about 3 MiB) would be a large share
// of what the list takes.
constexpr std::size_t piecesWorthHelpers = 64;
// The pieces of such a document are read this many at a time (4 MiB), each batch by whichever
// thread is free. Towards the text's end batches get smaller (see piecesForABatchAt), so that the
// last ones, cut as the last bytes arrive, are read soon after them.
constexpr std::size_t piecesInABatch = 16;
// A batch has at most an eighth of the pieces still to come after it: while they arrive, the
// threads have read the batch. It has 4 pieces (1 MiB) at least: each batch keeps its texts in
// blocks of its own, and the last block of a smaller one would be mostly empty.
constexpr std::size_t piecesLeftForEachInABatch = 8;
constexpr std::size_t fewestPiecesInABatch = 4;

// Thrown to give up reading in pieces.
struct NotInPieces {};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes of some spaces of a list, cut where pieces may end: its last byte is followed by a
// comma, or by the list's "]".
struct Piece {
    std::size_t from;
    std::size_t to;
};

// Consecutive pieces of one list, read together into records of their own.
struct Batch {
    std::size_t list; // its place among the lists read apart
    bool wholeList;   // known to hold all of its list's spaces, which are then sorted as one
    std::vector<Piece> pieces;
    std::vector<ParkingSpaceModel> spaces;
    std::optional<std::vector<RunKey>> keys; // when asked, the keys of spaces put in display order
};

// Whether every batch of [first, end) was put in display order: they are then merged as one.
bool allInOrder(std::deque<Batch>::iterator first, std::deque<Batch>::iterator end)
{
    return std::all_of(first, end, [](const Batch &batch) { return batch.keys.has_value(); });
}

class PieceReader {
public:
    // With `arriving`, the text is read while it arrives: no byte is read before it has.
    PieceReader(std::string_view text, std::size_t pieceBytes, const ArrivingText *arriving, SpaceOrder order,
                const std::function<void()> &textRead)
        : _text(text)
        , _pieceBytes(pieceBytes)
        , _arriving(arriving)
        , _order(order)
        , _textRead(textRead)
        , _ready(arriving ? 0 : text.size())
    {
    }
    // Stops the threads that read batches, whatever has become of the reading.
    ~PieceReader();
    PieceReader(const PieceReader &) = delete;
    PieceReader &operator=(const PieceReader &) = delete;

    std::vector<LocationModel> read();
    // Whether textRead has been called: the text may be gone.
    bool textGone() const { return _textGone; }

private:
    // Waits until the bytes before `end` have arrived; gives up when they never will.
    void need(std::size_t end)
    {
        if (end > _ready)
            awaitBytes(end);
    }
    void awaitBytes(std::size_t end);
    std::size_t skipBlanks(std::size_t at);
    // Passes over the string whose opening quote is at `at`; returns the position of its closing
    // quote.
    std::size_t passString(std::size_t at);
    // Cuts the spaces of a list whose "[" is just before `at` into batches for the next list read
    // apart. Returns the position of the list's "]".
    std::size_t cutSpaces(std::size_t at);
    // The piece that begins at `at`; `last` when the list's "]" follows it.
    Piece cutPiece(std::size_t at, bool &last);
    void queue(std::size_t list, std::vector<Piece> pieces, bool worthHelpers, bool wholeList);
    // How many pieces a batch that has reached `at` holds: piecesInABatch, and fewer near the end.
    std::size_t piecesForABatchAt(std::size_t at) const;
    // Reads the queued batches, one after the other, until none is left or the reading is given up.
    void readBatches();
    // Reads the batch's pieces in order, each of which must be one or more whole spaces.
    void readBatch(Batch &batch) const;
    // Room for as many spaces as the bytes from `from` up to `to` hold, so that the records are
    // not moved as they are read, up to strict_json::maxAnnouncedElements.
    std::size_t roomFor(std::size_t from, std::size_t to) const;
    // The position of the last "," that follows a "}" in [from, to), or `to` when there is none.
    std::size_t lastCommaAfterObject(std::size_t from, std::size_t to) const;
    // Adds the text up to `to` to the outline.
    void keepUpTo(std::size_t to);
    // Waits for every batch to be read; throws what the first that failed failed with.
    void awaitBatches();
    // Calls work(first, end) for the consecutive batches [first, end) of each list.
    template<typename Work>
    void forEachList(const Work &work);
    // Puts the records of each list read in one batch in its place, for its location to take, and
    // tells of each list read in ordered batches that it will be in display order.
    void placeLists();
    // Reads the rest of the document, the locations taking the lists placed; takers[list] is the
    // location that took it.
    std::vector<LocationModel> readOutline(std::vector<std::size_t> &takers);
    // Puts the records of each list read in several batches in the location that took it.
    void gatherLists(std::vector<LocationModel> &locations, const std::vector<std::size_t> &takers);
    // Puts the records of the consecutive batches [first, end) of one list into `into`.
    void gatherList(std::deque<Batch>::iterator first, std::deque<Batch>::iterator end,
                    std::vector<ParkingSpaceModel> &into);
    // No batch follows those queued: the threads end once none is left.
    void endQueue();
    void stopHelpers();

    std::string_view _text;
    std::size_t _pieceBytes;
    const ArrivingText *_arriving;
    SpaceOrder _order;
    const std::function<void()> &_textRead;
    std::size_t _ready;   // the bytes known to have arrived
    std::string _outline; // the document with every list of spaces emptied
    std::size_t _kept = 0;
    std::size_t _piecesCut = 0;
    LocationModel::SpacesReadApart _apart;

    // The batches cut so far, in the order of the text; the threads take them in that order.
    std::mutex _mutex;
    std::condition_variable _queued;
    std::deque<Batch> _batches;
    std::size_t _taken = 0;
    bool _allQueued = false;
    std::exception_ptr _failure; // the first failure of a batch
    std::atomic<bool> _givenUp = false;
    std::vector<std::jthread> _helpers;
    bool _helped = false; // threads beside this one read batches
    bool _textGone = false;
};

PieceReader::~PieceReader()
{
    stopHelpers();
}

void PieceReader::stopHelpers()
{
    _givenUp = true;
    endQueue();
    _helpers.clear(); // joins them
}

void PieceReader::endQueue()
{
    {
        const std::lock_guard lock(_mutex);
        _allQueued = true;
    }
    _queued.notify_all();
}

void PieceReader::awaitBytes(std::size_t end)
{
    end = std::min(end, _text.size());
    if (end <= _ready)
        return;
    _ready = _arriving->waitFor(end);
    if (_ready < end)
        throw NotInPieces{};
}

std::size_t PieceReader::skipBlanks(std::size_t at)
{
    for (; at < _text.size(); ++at) {
        need(at + 1);
        if (!isBlank(_text[at]))
            break;
    }
    return at;
}

std::size_t PieceReader::passString(std::size_t at)
{
    for (++at; at < _text.size(); ++at) {
        need(at + 2); // the byte after a backslash too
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
        need(at + 1);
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
            const std::size_t close = cutSpaces(open + 1);
            _kept = close; // the list's "]" goes on in the outline
            at = close;
            break;
        }
        default: break;
        }
    }
    keepUpTo(_text.size());
    awaitBatches();
    placeLists();
    std::vector<std::size_t> takers(_apart.lists.size());
    std::vector<LocationModel> locations = readOutline(takers);
    if (_textRead) {
        _textGone = true;
        _textRead();
    }
    gatherLists(locations, takers);
    return locations;
}

std::vector<LocationModel> PieceReader::readOutline(std::vector<std::size_t> &takers)
{
    std::vector<LocationModel> locations;
    strict_json::readObjectArray(_outline, "lista de localizações", [&](JsonObject &object) {
        const std::size_t list = _apart.taken;
        locations.push_back(LocationModel::fromJson(object, &_apart));
        if (_apart.taken != list)
            takers[list] = locations.size() - 1;
    });
    if (_apart.taken != _apart.lists.size())
        throw NotInPieces{};
    return locations;
}

std::size_t PieceReader::cutSpaces(std::size_t at)
{
    const std::size_t list = _apart.lists.size();
    _apart.lists.emplace_back();
    const std::size_t first = skipBlanks(at);
    if (first < _text.size() && _text[first] == ']')
        return first;
    // Once the document has shown enough pieces for several threads, the pieces are queued in
    // batches as they are cut, and read by other threads while the rest is cut; before that, and
    // for a short list, a list's pieces make one batch.
    std::vector<Piece> pieces;
    bool batchesQueued = false;
    for (bool last = false; !last;) {
        const Piece piece = cutPiece(at, last);
        pieces.push_back(piece);
        at = piece.to + 1;
        const std::size_t batchPieces = piecesForABatchAt(at);
        if (++_piecesCut >= piecesWorthHelpers && pieces.size() >= batchPieces) {
            const std::size_t whole = pieces.size() - pieces.size() % batchPieces;
            for (std::size_t from = 0; from < whole; from += batchPieces)
                queue(list,
                      std::vector(pieces.begin() + std::ptrdiff_t(from),
                                  pieces.begin() + std::ptrdiff_t(from + batchPieces)),
                      true, false);
            batchesQueued = true;
            pieces.erase(pieces.begin(), pieces.begin() + std::ptrdiff_t(whole));
        }
    }
    if (!pieces.empty())
        queue(list, std::move(pieces), _piecesCut >= piecesWorthHelpers, !batchesQueued);
    return at - 1;
}

Piece PieceReader::cutPiece(std::size_t at, bool &last)
{
    const std::size_t ahead = std::min(_text.size() - at, _pieceBytes);
    need(at + ahead);
    if (const void *close = std::memchr(_text.data() + at, ']', ahead)) {
        last = true;
        return {at, std::size_t(static_cast<const char *>(close) - _text.data())};
    }
    const std::size_t comma = lastCommaAfterObject(at, at + ahead);
    if (comma == at + ahead)
        throw NotInPieces{};
    return {at, comma};
}

std::size_t PieceReader::piecesForABatchAt(std::size_t at) const
{
    const std::size_t piecesLeft = (_text.size() - std::min(at, _text.size())) / _pieceBytes;
    return std::clamp<std::size_t>(piecesLeft / piecesLeftForEachInABatch, fewestPiecesInABatch, piecesInABatch);
}

void PieceReader::queue(std::size_t list, std::vector<Piece> pieces, bool worthHelpers, bool wholeList)
{
    {
        const std::lock_guard lock(_mutex);
        _batches.push_back({list, wholeList, std::move(pieces), {}, {}});
    }
    _queued.notify_one();
    if (!worthHelpers || _helpers.size() + 1 >= processorCount())
        return;
    try {
        _helpers.emplace_back([this] { readBatches(); });
    } catch (const std::system_error &) {
        // No thread to be had: the batches are read by the threads there are.
    }
}

void PieceReader::readBatches()
{
    for (;;) {
        Batch *batch = nullptr;
        {
            std::unique_lock lock(_mutex);
            _queued.wait(lock, [this] { return _taken < _batches.size() || _allQueued; });
            if (_givenUp || _taken == _batches.size())
                return;
            batch = &_batches[_taken++];
        }
        try {
            readBatch(*batch);
            if (_order == SpaceOrder::Display && !batch->wholeList)
                batch->keys = putRunInOrder(batch->spaces);
        } catch (...) {
            const std::lock_guard lock(_mutex);
            if (!_failure)
                _failure = std::current_exception();
            _givenUp = true;
        }
    }
}

void PieceReader::awaitBatches()
{
    endQueue();
    readBatches();
    _helped = !_helpers.empty();
    _helpers.clear(); // joins them
    if (_failure)
        std::rethrow_exception(_failure);
    if (_givenUp)
        throw NotInPieces{};
}

template<typename Work>
void PieceReader::forEachList(const Work &work)
{
    for (auto batch = _batches.begin(); batch != _batches.end();) {
        auto end = std::next(batch);
        while (end != _batches.end() && end->list == batch->list)
            ++end;
        work(batch, end);
        batch = end;
    }
}

void PieceReader::placeLists()
{
    forEachList([this](std::deque<Batch>::iterator first, std::deque<Batch>::iterator end) {
        LocationModel::SpacesReadApart::List &list = _apart.lists[first->list];
        if (std::next(first) == end)
            list.spaces = std::move(first->spaces);
        else
            list.inDisplayOrder = allInOrder(first, end);
    });
}

void PieceReader::gatherLists(std::vector<LocationModel> &locations, const std::vector<std::size_t> &takers)
{
    forEachList([&](std::deque<Batch>::iterator first, std::deque<Batch>::iterator end) {
        if (std::next(first) != end)
            gatherList(first, end, locations[takers[first->list]].parkingSpaces());
    });
    // What is left of the batches (the records' first places, their keys) goes on a pool thread,
    // which also gives back what the threads that helped freed (their parsers): it would stay in
    // heaps of their own.
    if (_helped)
        releaseOffThread(std::exchange(_batches, {}));
    else
        _batches.clear();
}

void PieceReader::gatherList(std::deque<Batch>::iterator first, std::deque<Batch>::iterator end,
                             std::vector<ParkingSpaceModel> &into)
{
    if (allInOrder(first, end)) {
        std::vector<OrderedRun> runs;
        for (auto each = first; each != end; ++each)
            runs.push_back({&each->spaces, &*each->keys});
        mergeOrderedRuns(runs, into);
        return;
    }
    std::size_t count = 0;
    for (auto each = first; each != end; ++each)
        count += each->spaces.size();
    reserveBacked(into, count);
    for (auto each = first; each != end; ++each)
        into.insert(into.end(), std::make_move_iterator(each->spaces.begin()),
                    std::make_move_iterator(each->spaces.end()));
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

void PieceReader::readBatch(Batch &batch) const
{
    batch.spaces.reserve(roomFor(batch.pieces.front().from, batch.pieces.back().to));
    // The spaces' texts share blocks that belong to these spaces alone.
    TextBlocks texts;
    std::string piece;
    const strict_json::PieceDepth depth(spaceDepthInDocument);
    for (const Piece &each : batch.pieces) {
        if (_givenUp.load(std::memory_order_relaxed) || (_arriving && _arriving->stopped()))
            throw NotInPieces{};
        piece.assign(1, '[');
        piece.append(_text.substr(each.from, each.to - each.from));
        piece.push_back(']');
        const std::size_t before = batch.spaces.size();
        strict_json::readObjectArray(piece, "ParkingSpaceModel", [&batch, &texts](JsonObject &space) {
            batch.spaces.push_back(ParkingSpaceModel::fromJson(space, &texts));
        });
        // A piece with no space in it stands where the list has a stray comma.
        if (batch.spaces.size() == before)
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

std::optional<std::vector<LocationModel>> readLocationListInPieces(std::string_view text, std::size_t pieceBytes,
                                                                   const ArrivingText *arriving, SpaceOrder order,
                                                                   const std::function<void()> &textRead)
{
    PieceReader reader(text, pieceBytes, arriving, order, textRead);
    try {
        return reader.read();
    } catch (const NotInPieces &) {
    } catch (const PlatformError &) {
        // Once the text may be gone, it cannot be read whole instead.
        if (reader.textGone())
            throw;
    }
    return std::nullopt;
}

#pragma once

// The display order of parking spaces: by the number in their names, else by the names as text.
//
// The relation is not a consistent order (B2 < A10 by number, A10 < AB and AB < B2 as text), and
// std::sort with such a comparator may read outside its range. The comparison itself is therefore
// used only in one merge pass, which ends and keeps every element whatever it answers; the parts
// sorted before that are sorted by orders that are consistent. Each name's number is read once,
// before the sort, not in every comparison.

#include "common/app_exception.h"
#include "common/parallel_runs.h"
#include "models/ParkingSpaceModel.h"

#include <QAnyStringView>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Two names that both carry a number, one of them too big for a signed 64-bit integer, cannot be
// compared; a sort that meets them fails.
class NameOrderError : public PlatformError {
    using PlatformError::PlatformError;
};

// The first run of ASCII digits of a name, read as a signed 64-bit integer.
struct NameNumber {
    enum class Kind : std::uint8_t { None, Number, TooLong };
    Kind kind = Kind::None;
    qint64 value = 0;

    friend bool operator==(const NameNumber &, const NameNumber &) = default;
};

NameNumber firstNumberOf(QAnyStringView name);

// Negative when a comes first, positive when b comes first, zero only for identical names.
// Throws NameOrderError for names that cannot be compared.
int compareSpaceNames(QAnyStringView a, QAnyStringView b);

// The display order of two spaces, by their names: negative when a comes first, positive when b
// comes first, zero for identical names. The first run of ASCII digits of each name is read as a
// signed 64-bit number; the smaller number comes first; without numbers on both sides, or for
// equal numbers, the names go by UTF-16 code units. Throws NameOrderError when both names carry a
// number and one of them does not fit.
int compareParkingSpaces(const ParkingSpaceModel &a, const ParkingSpaceModel &b);

// The positions of `count` names in display order: a permutation of 0 .. count - 1, where
// nameAt(i) gives the name at position i, in Latin-1 or UTF-16. Throws NameOrderError when two of
// the names cannot be compared (two of them carry a number, and one of those is too long), and
// PlatformError for more names than a 32-bit position can count.
std::vector<quint32> displayOrder(std::size_t count, const std::function<QAnyStringView(std::size_t)> &nameAt);

// A long list put in display order in runs, while it is read: each run of spaces is put in order
// on its own, by the thread that read it, and the ordered runs are then merged. Only names that
// all carry a number that fits are ordered this way, as for them the order is a consistent one;
// the merge gives what sortParkingSpaces gives the runs' spaces one after the other.

// What the order of a space in an ordered run is read from first: its name's number and its first
// two code units (packed as the sort packs them). Eight bytes a space, beside a list that may hold
// a million spaces.
struct RunKey {
    quint32 number;
    quint32 prefix;
};

// Puts a run of spaces in display order and gives the key of each, in that order; gives nothing
// and leaves the spaces as they are when a name carries no number, or one of 2^32 or more.
std::optional<std::vector<RunKey>> putRunInOrder(std::vector<ParkingSpaceModel> &spaces);

// A run of spaces put in order by putRunInOrder, with its keys.
struct OrderedRun {
    std::vector<ParkingSpaceModel> *spaces;
    const std::vector<RunKey> *keys;
};

// Moves the spaces of the runs, in the order of the runs, into `into` (empty) in display order,
// each thread merging a share of the places.
void mergeOrderedRuns(const std::vector<OrderedRun> &runs, std::vector<ParkingSpaceModel> &into);

// Asks the processor to start loading what is at `address`, which is about to be moved.
template<typename T>
inline void prefetchForMove(const T *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
    if constexpr (sizeof(T) > 64)
        __builtin_prefetch(reinterpret_cast<const char *>(address) + 64, 1);
#else
    Q_UNUSED(address);
#endif
}

// Spaces moved into place on one thread at least: for fewer, starting threads costs about what
// they save.
constexpr std::size_t spacesForAThread = std::size_t(1) << 16;

// Moves each space to its place in `order` on `runs` threads at once: each takes a run of the
// places, moves the spaces meant for them into a buffer of the whole length, and then, once all
// are there, moves its run back. Each space is read where it stands, so the ones a few places
// ahead are fetched in advance.
template<typename Space>
void moveIntoOrder(Space *spaces, const std::vector<quint32> &order, std::size_t runs)
{
    static_assert(std::is_nothrow_move_constructible_v<Space> && std::is_nothrow_move_assignable_v<Space>);
    constexpr std::size_t lookAhead = 16;
    std::allocator<Space> allocator;
    Space *const placed = allocator.allocate(order.size());
    inRuns(order.size(), runs, [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (i + lookAhead < to)
                prefetchForMove(spaces + order[i + lookAhead]);
            std::construct_at(placed + i, std::move(spaces[order[i]]));
        }
    });
    inRuns(order.size(), runs, [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            spaces[i] = std::move(placed[i]);
            std::destroy_at(placed + i);
        }
    });
    allocator.deallocate(placed, order.size());
}

// Moves each space to its place in `order` by following the permutation's cycles, so that no
// second sequence of the whole size is needed; `order` is used up, each settled place marked by
// pointing at itself. Each step depends on the one before, so the spaces a few steps ahead are
// fetched in advance.
template<typename Sequence>
void moveAlongCycles(Sequence &spaces, std::vector<quint32> &order)
{
    constexpr int lookAhead = 8;
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        std::size_t ahead = start;
        for (int k = 0; k < lookAhead; ++k)
            ahead = order[ahead];
        auto held = std::move(spaces[qsizetype(start)]);
        std::size_t place = start;
        while (order[place] != start) {
            const std::size_t from = order[place];
            ahead = order[ahead];
            prefetchForMove(&std::as_const(spaces)[qsizetype(ahead)]);
            spaces[qsizetype(place)] = std::move(spaces[qsizetype(from)]);
            order[place] = quint32(place);
            place = from;
        }
        spaces[qsizetype(place)] = std::move(held);
        order[place] = quint32(place);
    }
}

// Sorts a sequence of parking spaces (anything with nameView()) into display order, in place.
// Throws NameOrderError and leaves the sequence as it was when two names cannot be compared.
template<typename Sequence>
void sortParkingSpaces(Sequence &spaces)
{
    std::vector<quint32> order = displayOrder(std::size_t(spaces.size()), [&spaces](std::size_t i) {
        return std::as_const(spaces)[qsizetype(i)].nameView();
    });

    // A long sequence is moved into place by several threads at once, through a buffer of its
    // length (32 bytes a space for the client's records).
    using Space = std::remove_reference_t<decltype(*spaces.data())>;
    if constexpr (std::is_nothrow_move_constructible_v<Space> && std::is_nothrow_move_assignable_v<Space>) {
        const std::size_t runs = runsFor(order.size(), spacesForAThread);
        if (runs > 1) {
            moveIntoOrder(spaces.data(), order, runs);
            return;
        }
    }

    // Otherwise the spaces are moved along the order's cycles, with no second sequence.
    moveAlongCycles(spaces, order);
}

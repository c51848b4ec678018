#pragma once

// The display order of parking spaces: by the number in their names, else by the names as text.
//
// The relation is not a consistent order (B2 < A10 by number, A10 < AB and AB < B2 as text), and
// std::sort with such a comparator may read outside its range. The spaces are therefore sorted by
// a merge sort, which ends and keeps every element whatever its comparison answers. Each name's
// number is read once, before the sort, not in every comparison.

#include "common/app_exception.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

NameNumber firstNumberOf(QStringView name);

// Negative when a comes first, positive when b comes first, zero only for identical names.
// Throws NameOrderError for names that cannot be compared.
int compareSpaceNames(QStringView a, QStringView b);

// One element to be ordered: its name with the name's number read in advance, and its position
// in the sequence being sorted.
struct OrderKey {
    NameNumber number;
    const char16_t *text = nullptr;
    qsizetype length = 0;
    std::size_t position = 0;
};

OrderKey orderKeyOf(QStringView name, std::size_t position);

// Sorts keys ascending by their names' comparison. Throws NameOrderError, before anything is
// moved, when two of the names cannot be compared.
void sortOrderKeys(std::vector<OrderKey> &keys);

// A stable merge sort that only ever reads and writes inside [first, first + count), whatever
// `before` answers, so it ends and keeps every element even for a relation that is not an order.
template<typename T, typename Before>
void mergeSortBy(std::vector<T> &items, Before before)
{
    const std::size_t count = items.size();
    if (count < 2)
        return;

    // Short runs by insertion sort: each element moves left at most to the front of its run.
    constexpr std::size_t runLength = 16;
    for (std::size_t runStart = 0; runStart < count; runStart += runLength) {
        const std::size_t runEnd = std::min(count, runStart + runLength);
        for (std::size_t i = runStart + 1; i < runEnd; ++i) {
            T moving = std::move(items[i]);
            std::size_t j = i;
            while (j > runStart && before(moving, items[j - 1])) {
                items[j] = std::move(items[j - 1]);
                --j;
            }
            items[j] = std::move(moving);
        }
    }

    std::vector<T> buffer(count);
    std::vector<T> *from = &items;
    std::vector<T> *to = &buffer;
    for (std::size_t width = runLength; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t middle = std::min(count, left + width);
            const std::size_t right = std::min(count, left + 2 * width);
            std::size_t i = left, j = middle, out = left;
            while (i < middle && j < right) {
                // Taking the right element only when it comes strictly first keeps equal names
                // in their former order.
                if (before((*from)[j], (*from)[i]))
                    (*to)[out++] = std::move((*from)[j++]);
                else
                    (*to)[out++] = std::move((*from)[i++]);
            }
            out = std::move(from->begin() + std::ptrdiff_t(i), from->begin() + std::ptrdiff_t(middle),
                            to->begin() + std::ptrdiff_t(out)) - to->begin();
            std::move(from->begin() + std::ptrdiff_t(j), from->begin() + std::ptrdiff_t(right),
                      to->begin() + std::ptrdiff_t(out));
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

// Sorts a sequence of parking spaces (anything with name()) into display order, in place.
// Throws NameOrderError and leaves the sequence as it was when two names cannot be compared.
template<typename Sequence>
void sortParkingSpaces(Sequence &spaces)
{
    std::vector<OrderKey> keys;
    keys.reserve(std::size_t(spaces.size()));
    std::size_t position = 0;
    for (const auto &space : std::as_const(spaces))
        keys.push_back(orderKeyOf(space.name(), position++));
    sortOrderKeys(keys);

    Sequence sorted;
    sorted.reserve(spaces.size());
    for (const OrderKey &key : keys)
        sorted.push_back(std::move(spaces[qsizetype(key.position)]));
    spaces = std::move(sorted);
}

#include "models/parking_space_order.h"

#include "common/fresh_memory.h"
#include "common/parallel_runs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

// A name's code units: Latin-1 bytes, or UTF-16.
template<typename View>
auto codeUnits(View view)
{
    if constexpr (std::is_same_v<View, QStringView>)
        return std::u16string_view(view.utf16(), std::size_t(view.size()));
    else
        return std::string_view(reinterpret_cast<const char *>(view.data()), std::size_t(view.size()));
}

char16_t unitValue(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

char16_t unitValue(char16_t c)
{
    return c;
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

template<typename Units>
NameNumber firstNumberIn(Units units)
{
    auto it = units.begin();
    while (it != units.end() && !isAsciiDigit(unitValue(*it)))
        ++it;
    if (it == units.end())
        return {};

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    NameNumber number{NameNumber::Kind::Number, 0};
    for (; it != units.end() && isAsciiDigit(unitValue(*it)); ++it) {
        const int digit = unitValue(*it) - u'0';
        if (number.kind == NameNumber::Kind::Number) {
            if (number.value > (max - digit) / 10)
                number = {NameNumber::Kind::TooLong, 0};
            else
                number.value = number.value * 10 + digit;
        }
    }
    return number;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Code unit by code unit, as unsigned values; a proper beginning comes first.
template<typename UnitsA, typename UnitsB>
int compareUnits(UnitsA a, UnitsB b)
{
    // The same kind compares as the standard library does: bytes as unsigned char, like memcmp.
    if constexpr (std::is_same_v<UnitsA, UnitsB>) {
        return sign(a.compare(b));
    } else {
        const std::size_t common = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < common; ++i) {
            if (unitValue(a[i]) != unitValue(b[i]))
                return unitValue(a[i]) < unitValue(b[i]) ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
}

[[noreturn]] void throwNumberTooLong()
{
    throw NameOrderError(QStringLiteral("O número do nome de uma vaga não cabe em 64 bits"));
}

bool hasNumber(const NameNumber &number)
{
    return number.kind != NameNumber::Kind::None;
}

} // namespace

NameNumber firstNumberOf(QAnyStringView name)
{
    return name.visit([](auto view) { return firstNumberIn(codeUnits(view)); });
}

namespace {

// Names ordered on one thread at least: for fewer, starting threads costs about what they save.
constexpr std::size_t namesForAThread = std::size_t(1) << 16;

// One name to be ordered: its number, if it has one that fits; its first four code units packed so
// that comparing packs compares those prefixes; its text, in Latin-1 or (wide) UTF-16; and its
// position.
struct OrderKey {
    quint64 number;
    quint64 prefix;
    const void *text;
    quint32 length : 31;
    quint32 wide : 1;
    quint32 position;

    std::string_view latin1() const { return {static_cast<const char *>(text), length}; }
    std::u16string_view utf16() const { return {static_cast<const char16_t *>(text), length}; }
};

// A name whose number fits, as the radix sort moves it: half an OrderKey, so that each pass moves
// half the bytes. Its text is looked up by its position when two of them share a number, or when
// the first two code units (packed as in OrderKey) do not decide the text order.
struct NumberKey {
    quint64 number;
    quint32 position;
    quint32 prefix;
};

template<typename Units>
quint64 packedPrefix(Units units)
{
    quint64 packed = 0;
    for (std::size_t i = 0; i < 4; ++i)
        packed = (packed << 16) | (i < units.size() ? unitValue(units[i]) : 0u);
    return packed;
}

// The key of a name, and its number.
OrderKey keyOf(QAnyStringView name, quint32 position, NameNumber &number)
{
    return name.visit([position, &number](auto view) {
        const auto units = codeUnits(view);
        number = firstNumberIn(units);
        constexpr bool wide = std::is_same_v<decltype(units), const std::u16string_view>;
        return OrderKey{
            quint64(number.value), packedPrefix(units), units.data(), quint32(units.size()), wide, position};
    });
}

int compareTexts(const OrderKey &a, const OrderKey &b)
{
    if (a.wide)
        return b.wide ? compareUnits(a.utf16(), b.utf16()) : compareUnits(a.utf16(), b.latin1());
    return b.wide ? compareUnits(a.latin1(), b.utf16()) : compareUnits(a.latin1(), b.latin1());
}

// The comparison itself, on two keys and their numbers.
int compareKeys(const OrderKey &a, const NameNumber &numberA, const OrderKey &b, const NameNumber &numberB)
{
    if (hasNumber(numberA) && hasNumber(numberB)) {
        if (numberA.kind == NameNumber::Kind::TooLong || numberB.kind == NameNumber::Kind::TooLong)
            throwNumberTooLong();
        if (numberA.value != numberB.value)
            return numberA.value < numberB.value ? -1 : 1;
    }
    return compareTexts(a, b);
}

// Text order. Packs that differ decide as the texts would; equal packs need the whole texts.
bool textBefore(const OrderKey &a, const OrderKey &b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    return compareTexts(a, b) < 0;
}

// Sorts a range of keys with a consistent order: short ranges by insertion, long ones by the
// standard library, which is safe here because the order is a strict weak one.
template<typename Key, typename Before>
void sortRange(Key *first, Key *last, Before before)
{
    // An empty range may be two null pointers, to which nothing may be added.
    if (last - first < 2)
        return;
    if (last - first > 16) {
        std::stable_sort(first, last, before);
        return;
    }
    for (Key *i = first + 1; i < last; ++i) {
        const Key moving = *i;
        Key *j = i;
        for (; j > first && before(moving, *(j - 1)); --j)
            *j = *(j - 1);
        *j = moving;
    }
}

// Keys sorted by wider digits from this many on.
constexpr std::size_t longForWideDigits = std::size_t(1) << 16;

using NameAt = std::function<QAnyStringView(std::size_t)>;

// The key of the name at a position, for comparing its text.
OrderKey keyAt(const NameAt &nameAt, quint32 position)
{
    NameNumber number;
    return keyOf(nameAt(position), position, number);
}

// Text order of a name without a number that fits against one with: their first two code units,
// and only when those are equal, the whole texts.
bool textBeforeNumbered(const OrderKey &a, const NumberKey &b, const NameAt &nameAt)
{
    const auto aPrefix = quint32(a.prefix >> 32);
    if (aPrefix != b.prefix)
        return aPrefix < b.prefix;
    return compareTexts(a, keyAt(nameAt, b.position)) < 0;
}

// Text order of two names with numbers: their first two code units, and only when those are
// equal, the whole texts. Names that share a number mostly differ there ("A17", "B17", "Vaga 17").
bool textBefore(const NumberKey &a, const NumberKey &b, const NameAt &nameAt)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    return compareTexts(keyAt(nameAt, a.position), keyAt(nameAt, b.position)) < 0;
}

// Stable radix sort by number, a digit at a time, skipping the digits that all numbers share; then
// names with equal numbers in text order. Each pass is shared by `runs` threads, each counting and
// then placing a run of the keys; the keys of a later run follow those of the earlier ones in each
// bucket, so the order is the one a single thread gives.
void sortByNumberThenText(std::unique_ptr<NumberKey[]> &keys, std::size_t count, std::size_t runs, const NameAt &nameAt)
{
    std::vector<quint64> varying(runs);
    inRuns(count, runs, [&keys, &varying](std::size_t run, std::size_t from, std::size_t to) {
        quint64 bits = 0;
        for (std::size_t i = from; i < to; ++i)
            bits |= keys[i].number ^ keys[0].number;
        varying[run] = bits;
    });
    quint64 varyingBits = 0;
    for (const quint64 bits : varying)
        varyingBits |= bits;
    std::unique_ptr<NumberKey[]> buffer = std::make_unique_for_overwrite<NumberKey[]>(count);
    // Digits of 11 bits for a long list: two passes cover the numbers of a million names, where
    // bytes take three. For a short list the larger table costs more than the pass it saves.
    const int digitBits = count >= longForWideDigits ? 11 : 8;
    const quint64 digitMask = (quint64(1) << digitBits) - 1;
    std::vector<std::vector<std::size_t>> starts(runs, std::vector<std::size_t>(std::size_t(digitMask) + 1));
    for (int shift = 0; shift < 64 && (varyingBits >> shift) != 0; shift += digitBits) {
        if (((varyingBits >> shift) & digitMask) == 0)
            continue;
        const auto bucket
            = [shift, digitMask](const NumberKey &key) { return std::size_t((key.number >> shift) & digitMask); };
        inRuns(count, runs, [&](std::size_t run, std::size_t from, std::size_t to) {
            std::fill(starts[run].begin(), starts[run].end(), 0);
            for (std::size_t i = from; i < to; ++i)
                ++starts[run][bucket(keys[i])];
        });
        std::size_t next = 0;
        for (std::size_t b = 0; b <= digitMask; ++b) {
            for (std::vector<std::size_t> &runStarts : starts)
                next += std::exchange(runStarts[b], next);
        }
        inRuns(count, runs, [&](std::size_t run, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                buffer[starts[run][bucket(keys[i])]++] = keys[i];
        });
        keys.swap(buffer);
    }
    // Each run sorts the groups of equal numbers that begin in it, to their ends; a group that
    // begins before the run is its earlier neighbour's.
    inRuns(count, runs, [&keys, count, &nameAt](std::size_t, std::size_t from, std::size_t to) {
        std::size_t i = from;
        while (i > 0 && i < to && keys[i].number == keys[i - 1].number)
            ++i;
        while (i < to) {
            std::size_t j = i + 1;
            while (j < count && keys[j].number == keys[i].number)
                ++j;
            if (j - i > 1)
                sortRange(keys.get() + i, keys.get() + j,
                          [&nameAt](const NumberKey &a, const NumberKey &b) { return textBefore(a, b, nameAt); });
            i = j;
        }
    });
}

} // namespace

// The comparison of names is a consistent order within names that all carry a number (number,
// then text) and within names that carry none (text), but not across the two. Each group is
// therefore sorted on its own, by fast means, and the two are then merged in one pass with the
// comparison itself. For any set of names on which the comparison is a consistent order this is
// that order; for any other set it still ends and keeps every name.
std::vector<quint32> displayOrder(std::size_t count, const NameAt &nameAt)
{
    if (count > std::numeric_limits<quint32>::max())
        throw PlatformError(QStringLiteral("Vagas demais para ordenar"));

    // Each thread reads the keys of a run of the names, and writes those with a number where the
    // run's names stand in one block for all (faulting its part of the fresh block in itself); the
    // runs' keys then follow one another in the order of the runs, as one thread would have read
    // them, once the places of names without a number are closed up.
    const std::size_t runs = runsFor(count, namesForAThread);
    struct RunKeys {
        std::size_t from = 0;
        std::size_t numbered = 0;
        std::vector<OrderKey> textOnly;
        std::size_t tooLong = 0;
    };
    std::vector<RunKeys> read(runs);
    std::unique_ptr<NumberKey[]> numbered = std::make_unique_for_overwrite<NumberKey[]>(count);
    inRuns(count, runs, [&read, &nameAt, &numbered](std::size_t run, std::size_t from, std::size_t to) {
        RunKeys own{from, 0, {}, 0};
        for (std::size_t i = from; i < to; ++i) {
            NameNumber number;
            const OrderKey key = keyOf(nameAt(i), quint32(i), number);
            own.tooLong += number.kind == NameNumber::Kind::TooLong ? 1 : 0;
            // A number too long to read takes part only in text comparisons, when it is the only
            // name with a number.
            if (number.kind == NameNumber::Kind::Number)
                numbered[from + own.numbered++] = NumberKey{key.number, key.position, quint32(key.prefix >> 32)};
            else
                own.textOnly.push_back(key);
        }
        read[run] = std::move(own);
    });
    std::size_t numberedCount = 0;
    std::vector<OrderKey> textOnly;
    std::size_t tooLong = 0;
    for (const RunKeys &own : read) {
        // The keys placed so far end at or before this run's first place: its keys move towards
        // the front, if at all, which a copy in order allows.
        if (own.from != numberedCount)
            std::copy(numbered.get() + own.from, numbered.get() + own.from + own.numbered,
                      numbered.get() + numberedCount);
        numberedCount += own.numbered;
        textOnly.insert(textOnly.end(), own.textOnly.begin(), own.textOnly.end());
        tooLong += own.tooLong;
    }
    // Whether a sort meets a pair that cannot be compared depends on the algorithm; failing
    // whenever such a pair exists (two names with numbers, one of them too long, be they two
    // too-long ones or the same name twice) makes the outcome the same for every arrangement.
    if (tooLong > 0 && numberedCount + tooLong >= 2)
        throwNumberTooLong();

    if (numberedCount > 0)
        sortByNumberThenText(numbered, numberedCount, runsFor(numberedCount, namesForAThread), nameAt);
    sortRange(textOnly.data(), textOnly.data() + textOnly.size(),
              [](const OrderKey &a, const OrderKey &b) { return textBefore(a, b); });

    std::vector<quint32> order;
    if (textOnly.empty()) {
        order.resize(count);
        inRuns(count, runsFor(count, namesForAThread), [&](std::size_t, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                order[i] = numbered[i].position;
        });
        return order;
    }
    // Across the groups the comparison is text order. Taking a text-only name only when it comes
    // strictly first keeps the merge stable.
    order.reserve(count);
    std::size_t i = 0, j = 0;
    while (i < numberedCount && j < textOnly.size())
        order.push_back(textBeforeNumbered(textOnly[j], numbered[i], nameAt) ? textOnly[j++].position
                                                                             : numbered[i++].position);
    for (; i < numberedCount; ++i)
        order.push_back(numbered[i].position);
    for (; j < textOnly.size(); ++j)
        order.push_back(textOnly[j].position);
    return order;
}

namespace {

// Names in text order, code unit by code unit.
int compareNameTexts(QAnyStringView a, QAnyStringView b)
{
    return a.visit([&b](auto viewA) {
        return b.visit([&viewA](auto viewB) { return compareUnits(codeUnits(viewA), codeUnits(viewB)); });
    });
}

// The display order of two spaces of runs, by their keys; their names are read only when the
// numbers and first code units do not decide.
int compareInRuns(const RunKey &a, const ParkingSpaceModel &spaceA, const RunKey &b, const ParkingSpaceModel &spaceB)
{
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    return compareNameTexts(spaceA.nameView(), spaceB.nameView());
}

// Each thread's share of a merge is cut where one of this many samples of it would fall.
constexpr std::size_t samplesForAShare = 32;

} // namespace

std::optional<std::vector<RunKey>> putRunInOrder(std::vector<ParkingSpaceModel> &spaces)
{
    if (spaces.size() > std::numeric_limits<quint32>::max())
        return std::nullopt;
    struct Entry {
        RunKey key;
        quint32 index;
    };
    std::vector<Entry> entries;
    entries.reserve(spaces.size());
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        const std::optional<RunKey> key = spaces[i].nameView().visit([](auto view) -> std::optional<RunKey> {
            const auto units = codeUnits(view);
            const NameNumber number = firstNumberIn(units);
            if (number.kind != NameNumber::Kind::Number || number.value > std::numeric_limits<quint32>::max())
                return std::nullopt;
            return RunKey{quint32(number.value), quint32(packedPrefix(units) >> 32)};
        });
        if (!key)
            return std::nullopt;
        entries.push_back({*key, quint32(i)});
    }
    // Equal names keep the order they were read in, as in the sort of the whole list.
    std::sort(entries.begin(), entries.end(), [&spaces](const Entry &a, const Entry &b) {
        const int names = compareInRuns(a.key, spaces[a.index], b.key, spaces[b.index]);
        return names != 0 ? names < 0 : a.index < b.index;
    });
    std::vector<RunKey> keys;
    std::vector<quint32> order;
    keys.reserve(entries.size());
    order.reserve(entries.size());
    for (const Entry &entry : entries) {
        keys.push_back(entry.key);
        order.push_back(entry.index);
    }
    moveAlongCycles(spaces, order);
    return keys;
}

void mergeOrderedRuns(const std::vector<OrderedRun> &runs, std::vector<ParkingSpaceModel> &into)
{
    const std::size_t runCount = runs.size();
    std::size_t total = 0;
    for (const OrderedRun &run : runs)
        total += run.spaces->size();
    // The order of the whole: by the names, and among equal names by run, then by place in the run.
    const auto before = [&runs](std::size_t runA, std::size_t atA, std::size_t runB, std::size_t atB) {
        const int names = compareInRuns((*runs[runA].keys)[atA], (*runs[runA].spaces)[atA], (*runs[runB].keys)[atB],
                                        (*runs[runB].spaces)[atB]);
        if (names != 0)
            return names < 0;
        return runA != runB ? runA < runB : atA < atB;
    };

    // Each thread merges a share of every run: cut[share * runCount + run] is where the share
    // begins in that run. The shares are cut before samples of the runs, taken evenly from each
    // and put in order, so that they come out of about the same length.
    const std::size_t shares = runsFor(total, spacesForAThread);
    std::vector<std::size_t> cut((shares + 1) * runCount, 0);
    for (std::size_t run = 0; run < runCount; ++run)
        cut[shares * runCount + run] = runs[run].spaces->size();
    if (shares > 1) {
        struct Sample {
            std::size_t run;
            std::size_t at;
        };
        std::vector<Sample> samples;
        const std::size_t step = std::max<std::size_t>(1, total / (shares * samplesForAShare));
        for (std::size_t run = 0; run < runCount; ++run) {
            for (std::size_t at = step / 2; at < runs[run].spaces->size(); at += step)
                samples.push_back({run, at});
        }
        std::sort(samples.begin(), samples.end(),
                  [&before](const Sample &a, const Sample &b) { return before(a.run, a.at, b.run, b.at); });
        for (std::size_t share = 1; share < shares; ++share) {
            const Sample &bound = samples[share * samples.size() / shares];
            for (std::size_t run = 0; run < runCount; ++run) {
                // The spaces of the run that come before the bound are the first ones.
                std::size_t low = 0;
                std::size_t high = runs[run].spaces->size();
                while (low < high) {
                    const std::size_t middle = low + (high - low) / 2;
                    if (before(run, middle, bound.run, bound.at))
                        low = middle + 1;
                    else
                        high = middle;
                }
                cut[share * runCount + run] = low;
            }
        }
    }

    reserveBacked(into, total);
    into.resize(total);
    // Each thread merges its share of every run, moving the spaces to their places as it goes.
    inRuns(shares, shares, [&](std::size_t, std::size_t from, std::size_t to) {
        std::vector<std::size_t> at(runCount);
        std::vector<std::size_t> heads; // the runs with spaces left in this share, the first on top
        for (std::size_t share = from; share < to; ++share) {
            std::size_t out = 0;
            heads.clear();
            for (std::size_t run = 0; run < runCount; ++run) {
                out += cut[share * runCount + run];
                at[run] = cut[share * runCount + run];
                if (at[run] < cut[(share + 1) * runCount + run])
                    heads.push_back(run);
            }
            const auto later = [&](std::size_t a, std::size_t b) { return before(b, at[b], a, at[a]); };
            std::make_heap(heads.begin(), heads.end(), later);
            while (!heads.empty()) {
                std::pop_heap(heads.begin(), heads.end(), later);
                const std::size_t run = heads.back();
                into[out++] = std::move((*runs[run].spaces)[at[run]]);
                if (++at[run] < cut[(share + 1) * runCount + run])
                    std::push_heap(heads.begin(), heads.end(), later);
                else
                    heads.pop_back();
            }
        }
    });
}

int compareSpaceNames(QAnyStringView a, QAnyStringView b)
{
    NameNumber numberA;
    NameNumber numberB;
    const OrderKey keyA = keyOf(a, 0, numberA);
    const OrderKey keyB = keyOf(b, 0, numberB);
    return compareKeys(keyA, numberA, keyB, numberB);
}

int compareParkingSpaces(const ParkingSpaceModel &a, const ParkingSpaceModel &b)
{
    return compareSpaceNames(a.nameView(), b.nameView());
}

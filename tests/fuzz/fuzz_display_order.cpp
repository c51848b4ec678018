// The display order of parking-space names: for any names it is a permutation of their positions
// that puts them in the order of compareSpaceNames wherever that order is consistent, or the load
// fails with NameOrderError; sorting spaces in place keeps every space.

#include "models/parking_space_order.h"

#include "fuzz_input.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

struct Space {
    QString text;
    int position = 0;
    QStringView nameView() const { return text; }
};

// Names from the bytes: UTF-16 code units, two bytes each, split at code unit 0x000A. Digits are
// made likely, so numbers in names meet each other often.
std::vector<QString> namesOf(std::string_view bytes)
{
    std::vector<QString> names(1);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto high = static_cast<unsigned char>(bytes[i]);
        const auto low = static_cast<unsigned char>(bytes[i + 1]);
        char16_t unit = char16_t(high << 8 | low);
        if (high == 0xFF)
            unit = char16_t(u'0' + low % 10);
        if (unit == u'\n')
            names.emplace_back();
        else
            names.back().append(QChar(unit));
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<QString> names = namesOf(std::string_view(reinterpret_cast<const char *>(data), size));
    std::vector<quint32> order;
    try {
        order = displayOrder(names.size(), [&names](std::size_t i) { return QStringView(names[i]); });
    } catch (const NameOrderError &) {
        // Only names that cannot be compared fail the order: some two of them both carry a number,
        // and one of those does not fit.
        std::size_t numbered = 0;
        bool tooLong = false;
        for (const QString &name : names) {
            const NameNumber number = firstNumberOf(name);
            numbered += number.kind != NameNumber::Kind::None;
            tooLong = tooLong || number.kind == NameNumber::Kind::TooLong;
        }
        fuzzCheck(tooLong && numbered >= 2, "the order failed for names that can be compared");
        return 0;
    }
    fuzzCheck(order.size() == names.size(), "the order has more or fewer places than names");
    std::vector<bool> seen(names.size());
    for (const quint32 position : order) {
        fuzzCheck(position < names.size() && !seen[position], "the order is not a permutation");
        seen[position] = true;
    }
    // Neighbours that both carry a number that fits, or that both carry none, are in the
    // comparison's order.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const QString &a = names[order[i]];
        const QString &b = names[order[i + 1]];
        const NameNumber::Kind aKind = firstNumberOf(a).kind;
        const NameNumber::Kind bKind = firstNumberOf(b).kind;
        if (aKind == bKind && aKind != NameNumber::Kind::TooLong)
            fuzzCheck(compareSpaceNames(a, b) <= 0, "two neighbours of one kind are out of order");
    }

    std::vector<Space> spaces;
    for (std::size_t i = 0; i < names.size(); ++i)
        spaces.push_back({names[i], int(i)});
    sortParkingSpaces(spaces);
    for (std::size_t i = 0; i < spaces.size(); ++i)
        fuzzCheck(spaces[i].position == int(order[i]) && spaces[i].text == names[order[i]],
                  "sorting in place does not follow the order");
    return 0;
}

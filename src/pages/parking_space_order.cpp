/*
 * Orders names by the first number in each when both have one and the numbers differ, otherwise by
 * their raw code units. firstNumberOf does the parsing for both routes: compareSpaceNames runs it
 * on every call, while orderKeyOf stores its result for sortOrderKeys to reuse. Both routes end in
 * compareKeys, so a single comparison and a sort follow the same rule.
 */
#include "pages/parking_space_order.h"

#include <limits>
#include <string_view>

namespace {

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Code unit by code unit, as unsigned 16-bit values; a proper beginning comes first.
int compareCodeUnits(std::u16string_view a, std::u16string_view b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

std::u16string_view codeUnits(QStringView text)
{
    return {text.utf16(), std::size_t(text.size())};
}

[[noreturn]] void throwNumberTooLong()
{
    throw NameOrderError(QStringLiteral("O número do nome de uma vaga não cabe em 64 bits"));
}

bool hasNumber(const NameNumber &number)
{
    return number.kind != NameNumber::Kind::None;
}

// "A2" precedes "A10" because 2 < 10. "A07" and "A7" both give 7, so the text decides and "A07"
// comes first. A number too long matters only if the other name has one too.
int compareKeys(const NameNumber &numberA, std::u16string_view textA, const NameNumber &numberB,
                std::u16string_view textB)
{
    if (hasNumber(numberA) && hasNumber(numberB)) {
        if (numberA.kind == NameNumber::Kind::TooLong || numberB.kind == NameNumber::Kind::TooLong)
            throwNumberTooLong();
        if (numberA.value != numberB.value)
            return numberA.value < numberB.value ? -1 : 1;
    }
    return compareCodeUnits(textA, textB);
}

} // namespace

NameNumber firstNumberOf(QStringView name)
{
    const char16_t *it = name.utf16();
    const char16_t *const end = it + name.size();
    while (it != end && !isAsciiDigit(*it))
        ++it;
    if (it == end)
        return {};

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    NameNumber number{NameNumber::Kind::Number, 0};
    for (; it != end && isAsciiDigit(*it); ++it) {
        const int digit = *it - u'0';
        if (number.kind == NameNumber::Kind::Number) {
            // Tested before multiplying, so the product never overflows. After 922337203685477580
            // a 7 still fits, being the maximum itself, while an 8 lowers the limit by one and
            // gives TooLong.
            if (number.value > (max - digit) / 10)
                number = {NameNumber::Kind::TooLong, 0};
            else
                number.value = number.value * 10 + digit;
        }
    }
    return number;
}

int compareSpaceNames(QStringView a, QStringView b)
{
    return compareKeys(firstNumberOf(a), codeUnits(a), firstNumberOf(b), codeUnits(b));
}

// The key points into the name's characters without copying them, so they must stay alive and
// unchanged until sorting ends.
OrderKey orderKeyOf(QStringView name, std::size_t position)
{
    return {firstNumberOf(name), name.utf16(), name.size(), position};
}

void sortOrderKeys(std::vector<OrderKey> &keys)
{
    // Whether the sort would meet a pair that cannot be compared depends on the algorithm; failing
    // whenever such a pair exists makes the outcome the same for every arrangement of the input.
    std::size_t numbered = 0;
    bool tooLong = false;
    for (const OrderKey &key : keys) {
        numbered += hasNumber(key.number) ? 1 : 0;
        tooLong = tooLong || key.number.kind == NameNumber::Kind::TooLong;
    }
    // A lone numbered name, however long its number, is only ever compared as text, so it does not
    // fail.
    if (tooLong && numbered > 1)
        throwNumberTooLong();

    mergeSortBy(keys, [](const OrderKey &a, const OrderKey &b) {
        return compareKeys(a.number, {a.text, std::size_t(a.length)}, b.number, {b.text, std::size_t(b.length)}) < 0;
    });
}

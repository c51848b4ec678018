/*
 * Reads a number by peeling off the blanks, the sign and the hexadecimal prefix in turn, then
 * adding up digits under a limit that depends on the sign. Every failure returns 0, so a caller
 * can't tell it from a typed zero.
 */
#include "models/floor_text.h"

#include <limits>

namespace {

int digitValue(char16_t c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    // In base 10 an "a" has value 10 and is refused here.
    return value < base ? value : -1;
}

} // namespace

qint64 readFloorText(QStringView text)
{
    QStringView rest = text.trimmed();
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    int base = 10;
    // A bare "0x" stays decimal and fails at the "x".
    if (rest.size() > 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
        base = 16;
        rest = rest.sliced(2);
    }
    if (rest.isEmpty())
        return 0;

    // Accumulated as a magnitude, so that the most negative number, one past the largest
    // positive one, still reads.
    const quint64 limit
        = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (QChar c : rest) {
        const int digit = digitValue(c.unicode(), base);
        // Tested before multiplying, so nothing overflows: in decimal, 922337203685477580 may be
        // followed by 7, or by 8 when negative.
        if (digit < 0 || magnitude > (limit - quint64(digit)) / quint64(base))
            return 0;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

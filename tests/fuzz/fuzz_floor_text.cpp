// The floor typed into the edit dialog, checked against a reference reading: blanks around it
// ignored, one optional sign, decimal digits or hexadecimal ones after 0x or 0X, within the signed
// 64-bit range; anything else reads as 0.

#include "models/floor_text.h"

#include "fuzz_input.h"

#include <QString>

#include <cstring>
#include <limits>

namespace {

qint64 referenceFloor(const QString &typed)
{
    QString text = typed.trimmed();
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.size() > 2 && (text.startsWith(u"0x") || text.startsWith(u"0X"))) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty())
        return 0;
    const QString digits = QStringLiteral("0123456789abcdef").left(base);
    __int128 magnitude = 0;
    for (const QChar c : text) {
        const qsizetype digit = c.unicode() < 128 ? digits.indexOf(c.toLower()) : -1;
        if (digit < 0)
            return 0;
        magnitude = magnitude * base + digit;
        if (magnitude > (__int128(1) << 63))
            return 0;
    }
    const __int128 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<qint64>::max())
        return 0;
    return qint64(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // As UTF-8 where it is, and also code unit by code unit, so blanks beyond ASCII come up too.
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * 2);
    for (const QString &typed : {utf8, units})
        fuzzCheck(readFloorText(typed) == referenceFloor(typed), "readFloorText differs from the reference reading");
    return 0;
}

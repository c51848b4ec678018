/*
 * Writes an image as a fixed header followed by packed rows, and reads it back after checking the
 * header against the byte count. Pixels pass through a little-endian conversion both ways, except
 * where the reader can use the bytes as they lie.
 */
#include "widgets/pixel_file.h"

#include <QtEndian>

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view magic = "ARGB32PM";
// 8 + 8 = 16 bytes, so the pixels lie on a 32-bit boundary whenever the file itself starts on one.
constexpr qsizetype headerBytes = qsizetype(magic.size()) + 8;
constexpr quint32 largestSide = 1 << 15;

} // namespace

QByteArray pixelFile(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qsizetype rowBytes = qsizetype(pixels.width()) * 4;
    // A null image gives a header alone, with both sides 0, which imageInPixelFile answers with a
    // null image.
    QByteArray file(headerBytes + rowBytes * pixels.height(), Qt::Uninitialized);
    char *at = file.data();
    std::memcpy(at, magic.data(), magic.size());
    qToLittleEndian(quint32(pixels.width()), at + magic.size());
    qToLittleEndian(quint32(pixels.height()), at + magic.size() + 4);
    at += headerBytes;
    for (int y = 0; y < pixels.height(); ++y, at += rowBytes)
        qToLittleEndian<quint32>(pixels.constScanLine(y), pixels.width(), at);
    return file;
}

QImage imageInPixelFile(QByteArrayView bytes)
{
    if (bytes.size() < headerBytes || std::string_view(bytes.data(), magic.size()) != magic)
        return {};
    const quint32 width = qFromLittleEndian<quint32>(bytes.data() + magic.size());
    const quint32 height = qFromLittleEndian<quint32>(bytes.data() + magic.size() + 4);
    // The size must match exactly: a 2 x 3 image needs 24 bytes after the header, 40 in all, and
    // one byte more or less is refused. The side limit also keeps a row within an int.
    if (width == 0 || height == 0 || width > largestSide || height > largestSide
        || bytes.size() - headerBytes != qsizetype(width) * height * 4)
        return {};
    const char *pixels = bytes.data() + headerBytes;
    // QImage reads its pixels as 32-bit numbers, which must lie on 32-bit boundaries.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0)
        return QImage(reinterpret_cast<const uchar *>(pixels), int(width), int(height), int(width) * 4,
                      QImage::Format_ARGB32_Premultiplied);
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y)
        qFromLittleEndian<quint32>(pixels + qsizetype(y) * width * 4, width, image.scanLine(y));
    return image;
}

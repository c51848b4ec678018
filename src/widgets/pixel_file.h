#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// An image's pixels in a file that needs no decoding, for images shown as soon as the program
// starts: decoding a PNG file of a few hundred pixels square takes milliseconds of the first paint.
//
// The file: "ARGB32PM", the width and the height as 32-bit little-endian numbers, then the rows,
// top to bottom, of premultiplied ARGB pixels (QImage::Format_ARGB32_Premultiplied), each pixel a
// 32-bit little-endian number.

// The pixel file of an image, in any format.
QByteArray pixelFile(const QImage &image);

// The image in a pixel file; a null image when the bytes are not one. Where the machine's byte
// order and the bytes' alignment allow, the image shows the bytes in place, without a copy: they
// must then stay unchanged for as long as the image or a copy of it lives (compiled-in data does).
QImage imageInPixelFile(QByteArrayView bytes);

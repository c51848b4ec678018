#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string>

// A small red PNG picture, as a picture host would send it.
inline std::string pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

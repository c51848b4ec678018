// Draws the application's image assets: the logo and the wordmark, in the brand teal, and the
// program icon (the logo on a square) as a Windows icon file.
// Run from the source tree after changing the drawing:
//   ulovant-draw-artwork src/assets/images src/assets/icons
// The files are committed; the build does not run this program.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

const QColor teal = QColor::fromRgba(0xFF8DCBC8);
const QColor deepTeal = QColor::fromRgba(0xFF3E8E8A);
const QColor slate = QColor::fromRgba(0xFF2E3B3A);

QFont boldFont(qreal pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(true);
    return font;
}

// A map pin (round head, pointed foot) holding a white disc with a "U" and a leaf: a place to park,
// kept green.
QImage drawLogo()
{
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPointF head(200, 160);
    const qreal radius = 128;
    QPainterPath pin;
    pin.moveTo(200, 384);
    pin.cubicTo(170, 330, head.x() - radius, 260, head.x() - radius, head.y());
    pin.arcTo(QRectF(head.x() - radius, head.y() - radius, 2 * radius, 2 * radius), 180, -180);
    pin.cubicTo(head.x() + radius, 260, 230, 330, 200, 384);
    pin.closeSubpath();

    painter.setPen(Qt::NoPen);
    painter.setBrush(teal);
    painter.drawPath(pin);

    // A soft shadow under the foot of the pin.
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(QPointF(200, 388), 46, 8);

    painter.setBrush(Qt::white);
    painter.drawEllipse(head, 86, 86);

    painter.setPen(deepTeal);
    painter.setFont(boldFont(112));
    painter.drawText(QRectF(head.x() - 86, head.y() - 80, 172, 172), Qt::AlignCenter, QStringLiteral("U"));

    QPainterPath leaf;
    leaf.moveTo(238, 104);
    leaf.cubicTo(246, 76, 272, 66, 292, 70);
    leaf.cubicTo(290, 96, 270, 112, 238, 104);
    painter.setPen(Qt::NoPen);
    painter.setBrush(deepTeal);
    painter.drawPath(leaf);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(244, 100), QPointF(282, 76));
    return image;
}

// "ULO" in teal and "VANT" in slate on one line, with a teal rule and a short line below.
QImage drawWordmark()
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont font = boldFont(70);
    const QFontMetricsF metrics(font);
    const QString ulo = QStringLiteral("ULO");
    const QString vant = QStringLiteral("VANT");
    const qreal width = metrics.horizontalAdvance(ulo + vant);
    const qreal left = (image.width() - width) / 2;
    const qreal baseline = 112;

    painter.setFont(font);
    painter.setPen(teal);
    painter.drawText(QPointF(left, baseline), ulo);
    painter.setPen(slate);
    painter.drawText(QPointF(left + metrics.horizontalAdvance(ulo), baseline), vant);

    painter.setPen(Qt::NoPen);
    painter.setBrush(teal);
    painter.drawRoundedRect(QRectF(left, baseline + 16, width, 6), 3, 3);

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(17);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    painter.setFont(small);
    painter.setPen(slate);
    painter.drawText(QRectF(0, baseline + 32, image.width(), 30), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("estacionamento"));
    return image;
}

// The program icon at one size: the logo, kept whole and centred on a transparent square.
QImage drawAppIcon(const QImage &logo, int size)
{
    return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

template<typename Number>
void appendLittleEndian(QByteArray &bytes, Number value)
{
    const Number little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// One image of an icon file: PNG for 256 pixels, as Windows stores large icons; below that a 32-bit
// device-independent bitmap (bottom-up BGRA, then an all-clear AND mask), which every reader of
// icon files, installers' included, understands.
QByteArray iconImage(const QImage &logo, int size)
{
    const QImage image = drawAppIcon(logo, size).convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    if (size >= 256) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    auto put = [&bytes](auto value) { appendLittleEndian(bytes, value); };
    const int maskRowBytes = ((size + 31) / 32) * 4;
    put(quint32(40));       // header size
    put(qint32(size));      // width
    put(qint32(2 * size));  // height of colour and mask together
    put(quint16(1));        // planes
    put(quint16(32));       // bits per pixel
    put(quint32(0));        // no compression
    put(quint32(size * size * 4 + maskRowBytes * size));
    put(qint32(0));
    put(qint32(0));
    put(quint32(0));
    put(quint32(0));
    for (int y = size - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            put(quint32(row[x])); // ARGB32 is BGRA in memory order when little-endian
    }
    bytes.append(QByteArray(maskRowBytes * size, '\0'));
    return bytes;
}

// A Windows icon file holding one image per size (sizes up to 256).
QByteArray icoFile(const QImage &logo, const std::vector<int> &sizes)
{
    std::vector<QByteArray> images;
    for (const int size : sizes)
        images.push_back(iconImage(logo, size));
    QByteArray file;
    auto put = [&file](auto value) { appendLittleEndian(file, value); };
    put(quint16(0)); // reserved
    put(quint16(1)); // an icon, not a cursor
    put(quint16(sizes.size()));
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const char side = char(sizes[i] >= 256 ? 0 : sizes[i]); // 0 stands for 256
        file.append(side);
        file.append(side);
        file.append(char(0)); // no palette
        file.append(char(0)); // reserved
        put(quint16(1));      // colour planes
        put(quint16(32));     // bits per pixel
        put(quint32(images[i].size()));
        put(offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        file.append(image);
    return file;
}

bool writeFile(const QByteArray &bytes, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()) {
        std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
        return true;
    }
    std::fprintf(stderr, "could not write %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return false;
}

bool save(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (image.save(path, "PNG")) {
        std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
        return true;
    }
    std::fprintf(stderr, "could not write %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder for the images> <folder for the program icons>\n", argv[0]);
        return 2;
    }
    const QDir images(QString::fromLocal8Bit(argv[1]));
    const QDir icons(QString::fromLocal8Bit(argv[2]));
    const QImage logo = drawLogo();
    const bool ok = save(logo, images, QStringLiteral("logoUloVant1.png"))
                    && save(drawWordmark(), images, QStringLiteral("text.png"))
                    && writeFile(icoFile(logo, {16, 24, 32, 48, 64, 128, 256}), icons, QStringLiteral("ulovant.ico"));
    return ok ? 0 : 1;
}

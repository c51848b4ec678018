// Draws the application's image assets: the logo and the wordmark, in the brand teal, and the
// program icon (the logo on a square) as a Windows icon file and as the hicolor theme's PNG sizes
// and scalable SVG for Linux desktops.
// The logo and the wordmark are also written as pixel files (widgets/pixel_file.h), which the
// client shows: the pixels of the PNG file as a reader of it gets them.
// Run from the source tree after changing the drawing:
//   ulovant-draw-artwork src/assets/images src/assets/icons
// The files are committed; the build does not run this program.

#include "widgets/pixel_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSvgGenerator>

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

// The name the launcher, the metadata and the icon theme know the program by.
const QString appId = QStringLiteral("br.com.ulovant.admin");
const std::vector<int> iconSizes{16, 24, 32, 48, 64, 128, 256};
constexpr int logoSide = 400;

// Centred text in a box. Readers of SVG icons may lack the font, so there the letters go in as
// outlines, placed where drawText() puts them: centred on the font's line box.
void drawCentredText(QPainter &painter, const QRectF &box, const QString &text)
{
    if (painter.paintEngine()->type() != QPaintEngine::SVG) {
        painter.drawText(box, Qt::AlignCenter, text);
        return;
    }
    const QFontMetricsF metrics(painter.font());
    const QPointF baseline(box.center().x() - metrics.horizontalAdvance(text) / 2,
                           box.center().y() - metrics.height() / 2 + metrics.ascent());
    QPainterPath outline;
    outline.addText(baseline, painter.font(), text);
    painter.fillPath(outline, painter.pen().color());
}

// A map pin (round head, pointed foot) holding a white disc with a "U" and a leaf: a place to park,
// kept green. Drawn on a logoSide square.
void paintLogo(QPainter &painter)
{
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
    drawCentredText(painter, QRectF(head.x() - 86, head.y() - 80, 172, 172), QStringLiteral("U"));

    QPainterPath leaf;
    leaf.moveTo(238, 104);
    leaf.cubicTo(246, 76, 272, 66, 292, 70);
    leaf.cubicTo(290, 96, 270, 112, 238, 104);
    painter.setPen(Qt::NoPen);
    painter.setBrush(deepTeal);
    painter.drawPath(leaf);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(244, 100), QPointF(282, 76));
}

QImage drawLogo()
{
    QImage image(logoSide, logoSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLogo(painter);
    return image;
}

// The logo as SVG, for the icon theme's scalable size.
QByteArray logoSvg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(logoSide, logoSide));
    generator.setViewBox(QRect(0, 0, logoSide, logoSide));
    generator.setTitle(QStringLiteral("UloVant"));
    QPainter painter(&generator);
    paintLogo(painter);
    painter.end();
    return bytes;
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
    put(quint32(40));      // header size
    put(qint32(size));     // width
    put(qint32(2 * size)); // height of colour and mask together
    put(quint16(1));       // planes
    put(quint16(32));      // bits per pixel
    put(quint32(0));       // no compression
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
    if (folder.mkpath(QFileInfo(name).path()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && file.flush()) {
        std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
        return true;
    }
    std::fprintf(stderr, "could not write %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return false;
}

bool save(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (folder.mkpath(QFileInfo(name).path()) && image.save(path, "PNG")) {
        std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
        return true;
    }
    std::fprintf(stderr, "could not write %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return false;
}

// The image as a PNG file and, beside it, as the pixel file the client reads.
bool saveWithPixels(const QImage &image, const QDir &folder, const QString &name)
{
    if (!save(image, folder, name + QStringLiteral(".png")))
        return false;
    const QImage png(folder.filePath(name + QStringLiteral(".png")), "PNG");
    return !png.isNull() && writeFile(pixelFile(png), folder, name + QStringLiteral(".argb"));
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
    bool ok = saveWithPixels(logo, images, QStringLiteral("logoUloVant1"))
              && saveWithPixels(drawWordmark(), images, QStringLiteral("text"))
              && writeFile(icoFile(logo, iconSizes), icons, QStringLiteral("ulovant.ico"))
              && writeFile(logoSvg(), icons, QStringLiteral("hicolor/scalable/apps/%1.svg").arg(appId));
    for (const int size : iconSizes) {
        ok = ok
             && save(drawAppIcon(logo, size), icons, QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size).arg(appId));
    }
    return ok ? 0 : 1;
}

// Draws the application's image assets: the logo and the wordmark, in the brand teal.
// Run from the source tree after changing the drawing:  ulovant-draw-artwork src/assets/images
// The PNG files are committed; the build does not run this program.

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder for the PNG files>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool ok = save(drawLogo(), folder, QStringLiteral("logoUloVant1.png"))
                    && save(drawWordmark(), folder, QStringLiteral("text.png"));
    return ok ? 0 : 1;
}

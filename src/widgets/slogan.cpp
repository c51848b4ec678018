/*
 * Measures and paints a fixed three-line text from one table of coloured pieces. Width and
 * painting both add up the advances of the same pieces in the same bold font, so the size hint
 * fits what is drawn. A new letter size enters through setPixelSize, which has the layout ask for
 * the hint again and then repaints. The text for screen readers is joined from the same table.
 */
#include "widgets/slogan.h"

#include "widgets/brand.h"
#include "widgets/item_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

struct Piece {
    const char16_t *text;
    bool accented; // in the brand colour; otherwise in strong text
};

constexpr std::array<Piece, 1> firstLine{{{u"Reserve, Conserve, Descubra", false}}};
constexpr std::array<Piece, 2> secondLine{{{u"Sua Vaga, Sua Pegada", true}, {u", Sua", false}}};
constexpr std::array<Piece, 2> thirdLine{{{u"Ulo", true}, {u"Vant", false}}};
constexpr std::array<std::span<const Piece>, 3> lines{firstLine, secondLine, thirdLine};

// Each piece is measured on its own, just as paintEvent advances x, so kerning across a piece
// boundary counts in neither and centring stays exact.
qreal lineWidth(const QFontMetricsF &metrics, std::span<const Piece> line)
{
    qreal width = 0;
    for (const Piece &piece : line)
        width += metrics.horizontalAdvance(QString::fromUtf16(piece.text));
    return width;
}

// Screen readers read the slogan as the static text it is.
class SloganAccessible : public QAccessibleWidget {
public:
    explicit SloganAccessible(Slogan *slogan) : QAccessibleWidget(slogan, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Slogan::text();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

Slogan::Slogan(QWidget *parent) : QWidget(parent)
{
    installAccessibleInterface<Slogan, SloganAccessible>();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Slogan::text()
{
    QStringList shown;
    for (const std::span<const Piece> line : lines) {
        QString read;
        for (const Piece &piece : line)
            read += QString::fromUtf16(piece.text);
        shown << read;
    }
    return shown.join(u'\n');
}

void Slogan::setPixelSize(int pixelSize)
{
    if (pixelSize == _pixelSize)
        return;
    _pixelSize = pixelSize;
    // The size policy is fixed, so without this the layout would keep the widget at the size for
    // the old letters.
    updateGeometry();
    update();
}

QFont Slogan::_fontAt(int pixelSize) const
{
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(pixelSize);
    return bold;
}

int Slogan::widthAt(int pixelSize) const
{
    const QFontMetricsF metrics(_fontAt(pixelSize));
    qreal widest = 0;
    for (const std::span<const Piece> line : lines)
        widest = std::max(widest, lineWidth(metrics, line));
    // Rounded up so that the widest line is not cut: 310.2 pixels become 311.
    return int(std::ceil(widest));
}

QSize Slogan::sizeHint() const
{
    const QFontMetricsF metrics(sloganFont());
    return {widthAt(_pixelSize), int(std::ceil(metrics.lineSpacing() * lines.size()))};
}

void Slogan::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont font = sloganFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // Centres the block of lines vertically, then adds the ascent because drawText takes the
    // baseline: height 150, line spacing 40 and ascent 32 give (150 - 120) / 2 + 32 = 47.
    qreal baseline = (height() - metrics.lineSpacing() * lines.size()) / 2 + metrics.ascent();
    for (const std::span<const Piece> line : lines) {
        qreal x = (width() - lineWidth(metrics, line)) / 2;
        for (const Piece &piece : line) {
            const QString text = QString::fromUtf16(piece.text);
            painter.setPen(piece.accented ? brand::teal.color() : brand::strongText.color());
            painter.drawText(QPointF(x, baseline), text);
            x += metrics.horizontalAdvance(text);
        }
        baseline += metrics.lineSpacing();
    }
}

/*
 * Draws Material Icons glyphs by writing the icon's name as text in the icon font, which replaces
 * the name with its ligature.
 */
#include "widgets/icons.h"

#include "widgets/assets.h"

#include <QPainter>
#include <QPixmap>

QFont materialIconFont(int pixelSize)
{
    QFont font(iconFontFamily());
    font.setPixelSize(pixelSize);
    // Without merging, a name the font lacks is not drawn in letters from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QIcon materialIcon(const QString &name, const QColor &color, int pixelSize)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        // One pixmap per density: size 24 gives 24 and 48 device pixels, both painted in 24
        // logical units.
        QPixmap pixmap(QSize(pixelSize, pixelSize) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(materialIconFont(pixelSize));
        painter.setPen(color);
        painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, name);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

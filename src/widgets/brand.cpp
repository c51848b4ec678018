#include "widgets/brand.h"

using namespace Qt::StringLiterals;

namespace brand {
namespace {

// The declarations of the button's shape, which every style sheet below carries.
QString shapeOf(const ButtonShape &shape)
{
    QString declarations = u"border-radius: %1px; font-size: %2px;"_s.arg(shape.cornerRadius).arg(shape.fontPixelSize);
    if (shape.horizontalPadding > 0)
        declarations += u" padding: 0 %1px;"_s.arg(shape.horizontalPadding);
    return declarations;
}

} // namespace

QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name();
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString filledButtonStyle(const ButtonShape &shape)
{
    return u"QPushButton { background: %1; color: %2; border: none; %3 }"
           u"QPushButton:hover { background: %4; }"
           u"QPushButton:pressed { background: %5; }"
           u"QPushButton:focus { border: 2px solid %6; }"_s.arg(css(teal), css(onTeal), shapeOf(shape),
                                                                 css(filledButtonHover), css(filledButtonPressed),
                                                                 css(filledButtonFocusFrame));
}

QString outlinedButtonStyle(const ButtonShape &shape)
{
    return u"QPushButton { background: transparent; color: %1; border: 2px solid %1; %2 }"
           u"QPushButton:hover { background: %3; }"
           u"QPushButton:pressed { background: %4; }"_s.arg(css(teal), shapeOf(shape), css(outlinedButtonHover),
                                                            css(outlinedButtonPressed));
}

} // namespace brand

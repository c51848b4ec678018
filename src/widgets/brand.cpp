#include "widgets/brand.h"

using namespace Qt::StringLiterals;

namespace brand {
namespace {

QString tealWithAlpha(int alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(teal.red()).arg(teal.green()).arg(teal.blue()).arg(alpha);
}

// The declarations of the button's shape, which every style sheet below carries.
QString shapeOf(const ButtonShape &shape)
{
    QString declarations = u"border-radius: %1px; font-size: %2px;"_s.arg(shape.cornerRadius).arg(shape.fontPixelSize);
    if (shape.horizontalPadding > 0)
        declarations += u" padding: 0 %1px;"_s.arg(shape.horizontalPadding);
    return declarations;
}

} // namespace

QString filledButtonStyle(const ButtonShape &shape)
{
    return u"QPushButton { background: %1; color: white; border: none; %2 }"
           u"QPushButton:hover { background: #9AD3D0; }"
           u"QPushButton:pressed { background: #7BBAB7; }"
           u"QPushButton:focus { border: 2px solid #5E9F9C; }"_s.arg(teal.name(), shapeOf(shape));
}

QString outlinedButtonStyle(const ButtonShape &shape)
{
    return u"QPushButton { background: transparent; color: %1; border: 2px solid %1; %2 }"
           u"QPushButton:hover { background: %3; }"
           u"QPushButton:pressed { background: %4; }"_s.arg(teal.name(), shapeOf(shape), tealWithAlpha(30),
                                                            tealWithAlpha(70));
}

} // namespace brand

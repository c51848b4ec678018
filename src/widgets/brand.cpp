#include "widgets/brand.h"

using namespace Qt::StringLiterals;

namespace brand {
namespace {

QString tealWithAlpha(int alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(teal.red()).arg(teal.green()).arg(teal.blue()).arg(alpha);
}

QString paddingOf(const ButtonShape &shape)
{
    return shape.horizontalPadding > 0 ? u" padding: 0 %1px;"_s.arg(shape.horizontalPadding) : QString();
}

} // namespace

QString filledButtonStyle(const ButtonShape &shape)
{
    return u"QPushButton { background: %1; color: white; border: none; border-radius: %2px; font-size: %3px;%4 }"
           u"QPushButton:hover { background: #9AD3D0; }"
           u"QPushButton:pressed { background: #7BBAB7; }"
           u"QPushButton:focus { border: 2px solid #5E9F9C; }"_s.arg(teal.name())
        .arg(shape.cornerRadius)
        .arg(shape.fontPixelSize)
        .arg(paddingOf(shape));
}

QString outlinedButtonStyle(const ButtonShape &shape)
{
    return u"QPushButton { background: transparent; color: %1; border: 2px solid %1; border-radius: %2px;"
           u" font-size: %3px;%4 }"
           u"QPushButton:hover { background: %5; }"
           u"QPushButton:pressed { background: %6; }"_s.arg(teal.name())
        .arg(shape.cornerRadius)
        .arg(shape.fontPixelSize)
        .arg(paddingOf(shape), tealWithAlpha(30), tealWithAlpha(70));
}

} // namespace brand

/*
 * Turns the brand's colour roles into the forms Qt paints with: single colours, a whole
 * application palette and style sheet text for two kinds of button. Role::color() picks between
 * the two looks, and the button styles reach it through the implicit conversion to QColor. Their
 * text therefore holds the colours of the look in force at the call and has to be built again
 * after a change. The palette comes from the fixed control colours and does not ask for the look.
 */
#include "widgets/brand.h"

#include <QGuiApplication>

#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace brand {
namespace {

// The brand look's palette: the same colours in the active and inactive groups, a few others for
// disabled controls.
void setGroup(QPalette &palette, QPalette::ColorGroup group)
{
    const bool disabled = group == QPalette::Disabled;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::WindowText, disabled ? controls::disabledText : controls::text},
        {QPalette::Button, controls::window},
        {QPalette::Light, controls::bevelLight},
        {QPalette::Midlight, controls::bevelMidlight},
        {QPalette::Dark, disabled ? controls::disabledText : controls::bevelDark},
        {QPalette::Mid, controls::bevelMid},
        {QPalette::Text, disabled ? controls::disabledText : controls::text},
        {QPalette::BrightText, controls::brightText},
        {QPalette::ButtonText, disabled ? controls::disabledText : controls::text},
        {QPalette::Base, disabled ? controls::disabledField : controls::field},
        {QPalette::Window, controls::window},
        {QPalette::Shadow, disabled ? controls::disabledShadow : controls::bevelShadow},
        {QPalette::Highlight, disabled ? controls::disabledSelection : controls::selection},
        {QPalette::HighlightedText, controls::selectedText},
        {QPalette::Link, controls::link},
        {QPalette::LinkVisited, controls::visitedLink},
        {QPalette::AlternateBase, controls::alternateRow},
        {QPalette::NoRole, controls::text},
        {QPalette::ToolTipBase, controls::toolTip},
        {QPalette::ToolTipText, controls::toolTipText},
        {QPalette::PlaceholderText, controls::placeholderText},
    };
    // Stops the build when Qt's number of roles differs from the rows above; NoRole counts as one,
    // hence its row. Rows are counted, not compared, so a new row must name a role not yet listed.
    static_assert(std::size(roles) == QPalette::NColorRoles);
    for (const auto &[role, color] : roles)
        palette.setColor(group, role, color);
}

// The declarations of the button's shape, which every style sheet below carries.
QString shapeOf(const ButtonShape &shape)
{
    QString declarations = u"border-radius: %1px; font-size: %2px;"_s.arg(shape.cornerRadius).arg(shape.fontPixelSize);
    // Without padding the declaration is left out, not written as zero. A radius of 4, a font of
    // 14 and a padding of 16 give "border-radius: 4px; font-size: 14px; padding: 0 16px;".
    if (shape.horizontalPadding > 0)
        declarations += u" padding: 0 %1px;"_s.arg(shape.horizontalPadding);
    return declarations;
}

} // namespace

QColor Role::color() const
{
    if (look() == Look::Brand || _systemRole == QPalette::NoRole)
        return QColor::fromRgba(_brand);
    // The Active group is read whatever the window's state, so the colour stays the same when the
    // window loses the focus.
    QColor system = QGuiApplication::palette().color(QPalette::Active, _systemRole);
    system.setAlpha(_systemAlpha);
    return system;
}

QPalette palette()
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        setGroup(palette, group);
    return palette;
}

QString css(const QColor &color)
{
    // name() drops the alpha, so it serves opaque colours only. The veil 0x1E8DCBC8 becomes
    // "rgba(141, 203, 200, 30)", its alpha on the scale of 0 to 255.
    if (color.alpha() == 255)
        return color.name();
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString filledButtonStyle(const ButtonShape &shape)
{
    // A pressed button is usually under the mouse too, and between equally specific rules the
    // later one wins, so the pressed rule must follow the hover rule.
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

/*
 * Builds fixed colour palettes and installs them so that Qt treats them as the desktop's. A name
 * is first turned into an enum value, which selects either a table of role colours or Fusion's
 * standard palette. The dark and high-contrast palettes are then carried by a proxy style that
 * hands them out when Qt polishes its palette. The only state that lasts between calls is the
 * style installed in QApplication, and its type tells whether a substitute palette is in force.
 */
#include "system_palettes.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both colours are 0xAARRGGBB, so the leading FF in the tables means opaque.
struct RoleColours {
    QPalette::ColorRole role;
    QRgb normal;
    QRgb disabled;
};

QPalette paletteOf(std::initializer_list<RoleColours> roles)
{
    QPalette palette;
    for (const RoleColours &entry : roles) {
        // Active and Inactive share the normal colour, so a window looks the same when it loses
        // focus. With the dark table, Text is EEEEEC in both groups and 919190 when disabled.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, entry.role, QColor::fromRgba(entry.normal));
        palette.setColor(QPalette::Disabled, entry.role, QColor::fromRgba(entry.disabled));
    }
    return palette;
}

// The colours a GTK desktop's dark theme (Adwaita dark) gives Qt's roles.
QPalette darkPalette()
{
    return paletteOf({
        {QPalette::Window, 0xFF353535, 0xFF353535},      {QPalette::WindowText, 0xFFEEEEEC, 0xFF919190},
        {QPalette::Base, 0xFF2D2D2D, 0xFF323232},        {QPalette::AlternateBase, 0xFF393939, 0xFF393939},
        {QPalette::Text, 0xFFEEEEEC, 0xFF919190},        {QPalette::PlaceholderText, 0xFF919190, 0xFF5E5E5D},
        {QPalette::Button, 0xFF353535, 0xFF353535},      {QPalette::ButtonText, 0xFFEEEEEC, 0xFF919190},
        {QPalette::BrightText, 0xFFFFFFFF, 0xFFFFFFFF},  {QPalette::Light, 0xFF454545, 0xFF454545},
        {QPalette::Midlight, 0xFF3D3D3D, 0xFF3D3D3D},    {QPalette::Mid, 0xFF2A2A2A, 0xFF2A2A2A},
        {QPalette::Dark, 0xFF1B1B1B, 0xFF1B1B1B},        {QPalette::Shadow, 0xFF0A0A0A, 0xFF0A0A0A},
        {QPalette::Highlight, 0xFF15539E, 0xFF4C4C4C},   {QPalette::HighlightedText, 0xFFFFFFFF, 0xFF919190},
        {QPalette::Link, 0xFF3584E4, 0xFF3584E4},        {QPalette::LinkVisited, 0xFF1B6ACB, 0xFF1B6ACB},
        {QPalette::ToolTipBase, 0xFF262626, 0xFF262626}, {QPalette::ToolTipText, 0xFFFFFFFF, 0xFFFFFFFF},
    });
}

// Windows' "High Contrast Black" in Qt's roles.
QPalette highContrastPalette()
{
    return paletteOf({
        {QPalette::Window, 0xFF000000, 0xFF000000},      {QPalette::WindowText, 0xFFFFFFFF, 0xFF3FF23F},
        {QPalette::Base, 0xFF000000, 0xFF000000},        {QPalette::AlternateBase, 0xFF000000, 0xFF000000},
        {QPalette::Text, 0xFFFFFFFF, 0xFF3FF23F},        {QPalette::PlaceholderText, 0xFFFFFFFF, 0xFF3FF23F},
        {QPalette::Button, 0xFF000000, 0xFF000000},      {QPalette::ButtonText, 0xFFFFFFFF, 0xFF3FF23F},
        {QPalette::BrightText, 0xFFFFFFFF, 0xFFFFFFFF},  {QPalette::Light, 0xFFFFFFFF, 0xFFFFFFFF},
        {QPalette::Midlight, 0xFF000000, 0xFF000000},    {QPalette::Mid, 0xFFFFFFFF, 0xFFFFFFFF},
        {QPalette::Dark, 0xFFFFFFFF, 0xFFFFFFFF},        {QPalette::Shadow, 0xFFFFFFFF, 0xFFFFFFFF},
        {QPalette::Highlight, 0xFF1AEBFF, 0xFF3FF23F},   {QPalette::HighlightedText, 0xFF000000, 0xFF000000},
        {QPalette::Link, 0xFFFFFF00, 0xFFFFFF00},        {QPalette::LinkVisited, 0xFFFFFF00, 0xFFFFFF00},
        {QPalette::ToolTipBase, 0xFF000000, 0xFF000000}, {QPalette::ToolTipText, 0xFFFFFFFF, 0xFFFFFFFF},
    });
}

// Fusion, whose palette is the desktop's: Qt takes the style's polished palette as its system
// palette, as it takes a platform theme's.
class DesktopPaletteStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style created here.
    explicit DesktopPaletteStyle(const QPalette &palette)
        : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
        , _palette(palette)
    {
    }

    using QProxyStyle::polish;
    // Replaces the incoming palette whole. The using-declaration above keeps the widget and
    // application overloads of polish visible, which this override would otherwise hide.
    void polish(QPalette &palette) override { palette = _palette; }

private:
    // A copy, because the constructor's argument may be a temporary, as it is in useSystemPalette.
    QPalette _palette;
};

} // namespace

std::optional<SystemPalette> systemPaletteNamed(const QString &name)
{
    // Matching is exact and case-sensitive: "Dark" gives nullopt.
    if (name == u"normal"_s)
        return SystemPalette::Normal;
    if (name == u"dark"_s)
        return SystemPalette::Dark;
    if (name == u"high-contrast"_s)
        return SystemPalette::HighContrast;
    return std::nullopt;
}

QPalette systemPaletteOf(SystemPalette palette)
{
    switch (palette) {
    // The caller owns what the factory creates, so the unique_ptr deletes this short-lived style
    // once its palette has been returned by value.
    case SystemPalette::Normal: return std::unique_ptr<QStyle>(QStyleFactory::create(u"Fusion"_s))->standardPalette();
    case SystemPalette::Dark: return darkPalette();
    case SystemPalette::HighContrast: return highContrastPalette();
    }
    // Reached only by a value outside the enumerators.
    return {};
}

void useSystemPalette(SystemPalette palette)
{
    // QApplication owns the style it is given and deletes the previous one. Normal swaps in a
    // plain Fusion only if a DesktopPaletteStyle is installed; otherwise the current style is left
    // alone.
    if (palette != SystemPalette::Normal)
        QApplication::setStyle(new DesktopPaletteStyle(systemPaletteOf(palette)));
    else if (dynamic_cast<DesktopPaletteStyle *>(QApplication::style()))
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
}

#pragma once

#include <QColor>
#include <QPalette>
#include <QRgb>
#include <QString>

// Every colour the screens and widgets paint, named by what it is for, and the style sheets of
// the buttons drawn in them. A colour changes here, in one place; two roles that happen to share
// a value keep their own names, so that one can change without the other. The space types'
// colours are the data of their table in space_type_style.
//
// The client has two looks (widgets/look.h). The brand look paints every role in the brand's
// colour, whatever the system's palette says: the application's palette is built from the roles
// below, so no system colour reaches a screen. The system look, for high contrast, paints each
// role in the system palette's colour for the same job instead.
namespace brand {

enum class Look {
    Brand,  // the brand's colours
    System, // the system palette's colours: the user asked the system for high contrast
};

// The look in force (widgets/look.h changes it).
Look look();

// One colour role: its brand colour and the system palette role that stands in for it in the
// system look. Read it where it is painted; a widget that keeps a colour (a style sheet, an icon,
// a palette) takes it again when the look changes (brand::follow in widgets/look.h).
class Role {
public:
    // A role that is the system palette's systemRole in the system look, opaque or, for a veil,
    // with systemAlpha.
    constexpr Role(QRgb brandColor, QPalette::ColorRole systemRole, int systemAlpha = 255)
        : _brand(brandColor)
        , _systemRole(systemRole)
        , _systemAlpha(systemAlpha)
    {
    }
    // A colour that carries meaning of its own (a space type's tile): the same in both looks.
    constexpr explicit Role(QRgb color) : _brand(color), _systemRole(QPalette::NoRole), _systemAlpha(255) {}

    QColor color() const;
    operator QColor() const { return color(); }
    // "#rrggbb", as rich text writes a colour.
    QString name() const { return color().name(); }

private:
    QRgb _brand;
    QPalette::ColorRole _systemRole;
    int _systemAlpha;
};

// The brand colour: title bar, side menu header, panel and login box borders, headings, buttons,
// the accented pieces of texts.
inline constexpr Role teal{0xFF8DCBC8, QPalette::Highlight};
// Text and icons drawn on the brand colour.
inline constexpr Role onTeal{0xFFFFFFFF, QPalette::HighlightedText};
// The title bar's menu button under the mouse and pressed: white veils over the brand colour.
inline constexpr Role onTealHover{0x28FFFFFF, QPalette::HighlightedText, 0x50};
inline constexpr Role onTealPressed{0x50FFFFFF, QPalette::HighlightedText, 0x90};

// The background of screens, panels, cards, the side menu and the login boxes.
inline constexpr Role surface{0xFFFFFFFF, QPalette::Window};
// The login screen's brand pane: a faint tint of the brand colour.
inline constexpr Role brandPaneBackground{0xFFF3F9F8, QPalette::Window};
// Text fixed to black whatever the palette says: the login slogan, the login boxes' text and hint.
inline constexpr Role strongText{0xFF000000, QPalette::WindowText};
// Text of less weight: the prize card's lines, a labelled field's label without the focus.
inline constexpr Role secondaryText{0xFF616161, QPalette::WindowText};
// A labelled field's label while the field has the focus: a darker brand colour (teal.darker(140)).
inline constexpr Role focusedLabel{0xFF65918F, QPalette::Highlight};
// The question half of a link line; its action word is in the brand colour.
inline constexpr Role linkQuestion{0xFF5C5C5C, QPalette::WindowText};

// The thin border of the account and location forms' boxes.
inline constexpr Role formBoxBorder{0xFF9E9E9E, QPalette::WindowText};
// The border of a prize card.
inline constexpr Role cardBorder{0xFFE0E0E0, QPalette::WindowText};

// An icon button beside a form field: the login's eye.
inline constexpr Role fieldIcon{0x8A000000, QPalette::WindowText};
// An icon button on a card: the prize card's delete button.
inline constexpr Role cardActionIcon{0xFF616161, QPalette::WindowText};
// The sign in place of a picture that could not be shown.
inline constexpr Role missingPicture{0xFF757575, QPalette::WindowText};
// The car icon on a tile's box, whatever the type's colour.
inline constexpr Role tileIcon{0xFFFFFFFF};
// The tile of a space whose type is none of the known ones.
inline constexpr Role unknownSpaceType{0xFF9E9E9E};
// The outline of a tile's box and a legend's dot: none in the brand look, where the type's colour
// alone stands out; the text colour in the system look, so that the box stands out from any
// background.
inline constexpr Role spaceTypeOutline{0x00000000, QPalette::WindowText};

// Behind the login's wordmark picture, whose letters are drawn for a white ground: white in both
// looks.
inline constexpr Role wordmarkBackground{0xFFFFFFFF};

// The layer that dims the window behind the edit dialog and behind the open side menu.
inline constexpr Role scrim{0x8A000000, QPalette::Window, 0x8A};
// The outline around the edit dialog's panel: none in the brand look, where the dimmed window sets
// the panel apart; the text colour in the system look, where the panel and the window are alike.
inline constexpr Role dialogOutline{0x00000000, QPalette::WindowText};
// A side menu row under the mouse, with the focus and pressed: dark veils over the menu's surface.
inline constexpr Role rowHover{0x14000000, QPalette::Highlight, 0x40};
inline constexpr Role rowFocus{0x1E000000, QPalette::Highlight, 0x60};
inline constexpr Role rowPressed{0x28000000, QPalette::Highlight, 0x90};

// The message bar: its background and its text.
inline constexpr Role messageBarBackground{0xFF323232, QPalette::WindowText};
inline constexpr Role messageBarText{0xFFFFFFFF, QPalette::Window};

// A filled button under the mouse and pressed, and its frame while it has the focus.
inline constexpr Role filledButtonHover{0xFF9AD3D0, QPalette::Highlight};
inline constexpr Role filledButtonPressed{0xFF7BBAB7, QPalette::Highlight};
inline constexpr Role filledButtonFocusFrame{0xFF5E9F9C, QPalette::WindowText};
// An outlined button under the mouse and pressed: veils of the brand colour.
inline constexpr Role outlinedButtonHover{0x1E8DCBC8, QPalette::Highlight, 30};
inline constexpr Role outlinedButtonPressed{0x468DCBC8, QPalette::Highlight, 70};

// The standard controls (drop-downs, scroll bars, check boxes, text fields, the edit dialog,
// plain labels and buttons) are painted by the widget style from the application's palette. In
// the brand look that palette is brand::palette(), made of these colours, the light colours of the
// Fusion style the screens were drawn with. In the system look the system's palette is used whole.
namespace controls {
inline const QColor window = QColor::fromRgba(0xFFEFEFEF);          // Window, Button
inline const QColor text = QColor::fromRgba(0xFF000000);            // WindowText, Text, ButtonText
inline const QColor field = QColor::fromRgba(0xFFFFFFFF);           // Base
inline const QColor alternateRow = QColor::fromRgba(0xFFF7F7F7);    // AlternateBase
inline const QColor bevelLight = QColor::fromRgba(0xFFFFFFFF);      // Light
inline const QColor bevelMidlight = QColor::fromRgba(0xFFCACACA);   // Midlight
inline const QColor bevelMid = QColor::fromRgba(0xFFB8B8B8);        // Mid
inline const QColor bevelDark = QColor::fromRgba(0xFF9F9F9F);       // Dark
inline const QColor bevelShadow = QColor::fromRgba(0xFF767676);     // Shadow
inline const QColor brightText = QColor::fromRgba(0xFFFFFFFF);      // BrightText
inline const QColor selection = QColor::fromRgba(0xFF308CC6);       // Highlight
inline const QColor selectedText = QColor::fromRgba(0xFFFFFFFF);    // HighlightedText
inline const QColor link = QColor::fromRgba(0xFF0000FF);            // Link
inline const QColor visitedLink = QColor::fromRgba(0xFFFF00FF);     // LinkVisited
inline const QColor toolTip = QColor::fromRgba(0xFFFFFFDC);         // ToolTipBase
inline const QColor toolTipText = QColor::fromRgba(0xFF000000);     // ToolTipText
inline const QColor placeholderText = QColor::fromRgba(0x80000000); // PlaceholderText
// What differs for a disabled control.
inline const QColor disabledText = QColor::fromRgba(0xFFBEBEBE);      // WindowText, Text, ButtonText, Dark
inline const QColor disabledField = QColor::fromRgba(0xFFEFEFEF);     // Base
inline const QColor disabledShadow = QColor::fromRgba(0xFFB1B1B1);    // Shadow
inline const QColor disabledSelection = QColor::fromRgba(0xFF919191); // Highlight
} // namespace controls

// The application's palette in the brand look: every role of every colour group set.
QPalette palette();

// A colour as a style sheet writes it: "#rrggbb" when opaque, "rgba(r, g, b, alpha)" otherwise.
QString css(const QColor &color);

// The shape of a QPushButton drawn by one of the style sheets below.
struct ButtonShape {
    int cornerRadius = 0;
    int fontPixelSize = 14;
    int horizontalPadding = 0; // inside the button, on the left and on the right
};

// A button filled with the brand colour, its label white: lighter under the mouse, darker while
// pressed, framed in a darker teal while it has the focus.
QString filledButtonStyle(const ButtonShape &shape);

// A flat button without fill, outlined 2 pixels wide in the brand colour, its label in the brand
// colour: tinted with it under the mouse, more while pressed.
QString outlinedButtonStyle(const ButtonShape &shape);
} // namespace brand

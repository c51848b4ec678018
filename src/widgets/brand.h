#pragma once

#include <QColor>
#include <QString>

// Every colour the screens and widgets paint, named by what it is for, and the style sheets of
// the buttons drawn in them. A colour changes here, in one place; two roles that happen to share
// a value keep their own names, so that one can change without the other. The space types'
// colours are the data of their table in space_type_style.
namespace brand {
// The brand colour: title bar, side menu header, panel and login box borders, headings, buttons,
// the accented pieces of texts.
inline const QColor teal = QColor::fromRgba(0xFF8DCBC8);
// Text and icons drawn on the brand colour.
inline const QColor onTeal = QColor::fromRgba(0xFFFFFFFF);
// The title bar's menu button under the mouse and pressed: white veils over the brand colour.
inline const QColor onTealHover = QColor::fromRgba(0x28FFFFFF);
inline const QColor onTealPressed = QColor::fromRgba(0x50FFFFFF);

// The background of screens, panels, cards, the side menu and the login boxes.
inline const QColor surface = QColor::fromRgba(0xFFFFFFFF);
// The login screen's brand pane: a faint tint of the brand colour.
inline const QColor brandPaneBackground = QColor::fromRgba(0xFFF3F9F8);
// Text fixed to black whatever the palette says: the login slogan, the login boxes' text and hint.
inline const QColor strongText = QColor::fromRgba(0xFF000000);
// Text of less weight: the prize card's lines, a labelled field's label without the focus.
inline const QColor secondaryText = QColor::fromRgba(0xFF616161);
// A labelled field's label while the field has the focus: a darker brand colour.
inline const QColor focusedLabel = teal.darker(140);
// The question half of a link line; its action word is in the brand colour.
inline const QColor linkQuestion = QColor::fromRgba(0xFF5C5C5C);

// The thin border of the account and location forms' boxes.
inline const QColor formBoxBorder = QColor::fromRgba(0xFF9E9E9E);
// The border of a prize card.
inline const QColor cardBorder = QColor::fromRgba(0xFFE0E0E0);

// An icon button beside a form field: the login's eye.
inline const QColor fieldIcon = QColor::fromRgba(0x8A000000);
// An icon button on a card: the prize card's delete button.
inline const QColor cardActionIcon = QColor::fromRgba(0xFF616161);
// The sign in place of a picture that could not be shown.
inline const QColor missingPicture = QColor::fromRgba(0xFF757575);
// The car icon on a tile's box, whatever the type's colour.
inline const QColor tileIcon = QColor::fromRgba(0xFFFFFFFF);
// The tile of a space whose type is none of the known ones.
inline const QColor unknownSpaceType = QColor::fromRgba(0xFF9E9E9E);

// The layer that dims the window behind the edit dialog and behind the open side menu.
inline const QColor scrim = QColor::fromRgba(0x8A000000);
// A side menu row under the mouse, with the focus and pressed: dark veils over the menu's surface.
inline const QColor rowHover = QColor::fromRgba(0x14000000);
inline const QColor rowFocus = QColor::fromRgba(0x1E000000);
inline const QColor rowPressed = QColor::fromRgba(0x28000000);

// The message bar: its background and its text.
inline const QColor messageBarBackground = QColor::fromRgba(0xFF323232);
inline const QColor messageBarText = QColor::fromRgba(0xFFFFFFFF);

// A filled button under the mouse and pressed, and its frame while it has the focus.
inline const QColor filledButtonHover = QColor::fromRgba(0xFF9AD3D0);
inline const QColor filledButtonPressed = QColor::fromRgba(0xFF7BBAB7);
inline const QColor filledButtonFocusFrame = QColor::fromRgba(0xFF5E9F9C);
// An outlined button under the mouse and pressed: veils of the brand colour.
inline const QColor outlinedButtonHover = [] {
    QColor veil = teal;
    veil.setAlpha(30);
    return veil;
}();
inline const QColor outlinedButtonPressed = [] {
    QColor veil = teal;
    veil.setAlpha(70);
    return veil;
}();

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

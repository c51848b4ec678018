#pragma once

#include <QColor>
#include <QString>

// The fixed colours the screens share, and the style sheets of the buttons drawn in them. Every
// screen takes its brand colour from here.
namespace brand {
inline const QColor teal = QColor::fromRgba(0xFF8DCBC8);
inline const QColor white = QColor::fromRgba(0xFFFFFFFF);
inline const QColor boxBorderGrey = QColor::fromRgba(0xFF9E9E9E);
inline const QColor questionGrey = QColor::fromRgba(0xFF5C5C5C);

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

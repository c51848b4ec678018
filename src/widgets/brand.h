#pragma once

#include <QColor>

// The fixed colours the screens share.
namespace brand {
inline const QColor teal = QColor::fromRgba(0xFF8DCBC8);
inline const QColor white = QColor::fromRgba(0xFFFFFFFF);
inline const QColor boxBorderGrey = QColor::fromRgba(0xFF9E9E9E);
inline const QColor questionGrey = QColor::fromRgba(0xFF5C5C5C);
} // namespace brand

#pragma once

// Palettes a desktop may hand the client, for pictures and tests of how the client takes them.

#include <QPalette>
#include <QString>

#include <optional>

enum class SystemPalette {
    Normal,       // the widget style's own light palette
    Dark,         // a dark desktop theme: light text on dark grey
    HighContrast, // a high-contrast theme: white text on black, yellow links, cyan highlights
};

// "normal", "dark" or "high-contrast"; nullopt for any other name.
std::optional<SystemPalette> systemPaletteNamed(const QString &name);

// The palette itself.
QPalette systemPaletteOf(SystemPalette palette);

// Makes the palette the one the system offers from now on, as a desktop theme does: it becomes
// Qt's system palette (under the application's own, if it sets one), and the application is told
// of the change. The widget style stays Fusion.
void useSystemPalette(SystemPalette palette);

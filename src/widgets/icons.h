#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

// Icons from the Material Icons font compiled into the resources. The font draws an icon for the
// ligature of its name: "menu", "visibility", "visibility_off", "directions_car", "delete",
// "error", ...
//
// Usage:
//     button->setIcon(materialIcon(u"menu"_s, brand::onTeal));
//     label->setFont(materialIconFont(24)); label->setText(u"directions_car"_s);

// The icon font at the given pixel size.
QFont materialIconFont(int pixelSize);

// The named icon drawn in one colour, sharp at the usual icon sizes and on high-density screens.
QIcon materialIcon(const QString &name, const QColor &color, int pixelSize = 24);

#pragma once

#include <QPixmap>
#include <QString>

// The application's compiled-in assets: images at their asset paths, and the icon font.
//
// Usage:
//     label->setPixmap(assetImage(u"Assets/Images/text.png"_s));

// Makes the compiled-in resources and the icon font available. Safe to call any number of times.
void ensureAssets();

// The image registered under the asset path (e.g. "assets/images/logoUloVant1.png"), or a null
// pixmap when there is none.
QPixmap assetImage(const QString &assetPath);

// Adds the font file at path (a resource path) to the application's fonts and returns its family
// name; when it cannot be loaded, writes one line saying so to the standard error and returns an
// empty text.
QString loadFontFamily(const QString &path);

// The family name of the icon font, empty when it could not be loaded.
QString iconFontFamily();

#include "widgets/assets.h"

#include "widgets/pixel_file.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

#include <cstdio>
#include <mutex>

namespace {

QString &loadedIconFamily()
{
    static QString family;
    return family;
}

void loadAssetsOnce()
{
    loadedIconFamily() = loadFontFamily(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
}

} // namespace

QString loadFontFamily(const QString &path)
{
    // A font compiled in uncompressed is read where it lies: reading it as a file would copy all
    // of it to the heap, though the font engine reads only the tables and glyphs it needs.
    const QResource resource(path);
    const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                       ? QFontDatabase::addApplicationFontFromData(
                           QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()))
                       : QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty())
        return families.first();
    // The standard output carries only the lines the application is meant to write.
    std::fputs(qPrintable(QStringLiteral("fonts: %1 could not be loaded\n").arg(path)), stderr);
    return {};
}

void ensureAssets()
{
    static std::once_flag once;
    std::call_once(once, loadAssetsOnce);
}

QPixmap assetImage(const QString &assetPath)
{
    // Each image is compiled in as the pixels of its PNG file, which are shown as they lie: no
    // decoding, no image reader (which would also look through Qt's image plugins first).
    const QString png = QStringLiteral(".png");
    if (!assetPath.endsWith(png))
        return {};
    const QResource resource(QStringLiteral(":/") + assetPath.chopped(png.size()) + QStringLiteral(".argb"));
    // They are compiled in uncompressed (src/CMakeLists.txt): compressed bytes could not be shown.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return QPixmap::fromImage(imageInPixelFile(QByteArrayView(resource.data(), resource.size())));
}

QString iconFontFamily()
{
    ensureAssets();
    return loadedIconFamily();
}

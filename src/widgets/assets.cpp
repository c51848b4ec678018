#include "widgets/assets.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QResource>
#include <QStringList>

#include <cstdio>
#include <mutex>

// Outside any namespace: the macro declares the registration function where it stands.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

QString &loadedIconFamily()
{
    static QString family;
    return family;
}

void loadAssetsOnce()
{
    // The images are compiled into this static library; their registration has to be asked for.
    registerResources();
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
    ensureAssets();
    // Read in the format its name gives, by Qt's own reader of that format: left to guess, Qt
    // first loads every image plugin it has to ask each whether it knows the format, which costs
    // the first paint time and memory for formats no asset is in.
    QImageReader reader(QStringLiteral(":/") + assetPath, QFileInfo(assetPath).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QString iconFontFamily()
{
    ensureAssets();
    return loadedIconFamily();
}

#include "widgets/assets.h"

#include <QFontDatabase>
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
    const int id = QFontDatabase::addApplicationFont(path);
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
    return QPixmap(QStringLiteral(":/") + assetPath);
}

QString iconFontFamily()
{
    ensureAssets();
    return loadedIconFamily();
}

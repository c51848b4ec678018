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
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        std::fputs("icons: the Material Icons font could not be loaded\n", stdout);
    else
        loadedIconFamily() = families.first();
}

} // namespace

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

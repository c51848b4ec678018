// Renders every registered scene of the client to PNG files at 1280 x 800, offscreen.
//   ulovant-screens <output folder> [name filter]
// The optional filter keeps the scenes whose name contains it.

#include "scene.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPixmap>
#include <QStandardPaths>
#include <QCursor>

#include <cstdio>

namespace {

constexpr QSize windowSize(1280, 800);

QtMessageHandler defaultHandler = nullptr;

void quietPlatformNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    defaultHandler(type, context, message);
}

// One scene in a client of its own; false when the scene could not be rendered.
bool render(const Scene &scene, const QDir &folder)
{
    // Both kept to the end of the run: work a scene started may still come back to its screens.
    auto *client = new UiClient;
    MyApp *app = client->open().release();
    if (!app) {
        std::fprintf(stderr, "screens: the window of %s did not show\n", qPrintable(scene.name));
        return false;
    }
    SceneContext context(*app, *client);
    scene.run(context);
    // Layouts that the scene's last step asked for are done before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    const QString path = folder.filePath(scene.name + QStringLiteral(".png"));
    const QPixmap picture = app->grab();
    app->hide();
    if (picture.size() != windowSize || !picture.save(path, "PNG")) {
        std::fprintf(stderr, "screens: could not render %s\n", qPrintable(scene.name));
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes about window hints say nothing about the pictures.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    defaultHandler = qInstallMessageHandler(quietPlatformNotes);
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <output folder> [name filter]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screens: cannot make %s\n", argv[1]);
        return 1;
    }
    // The pointer rests outside every window, so that no control shows the look of one under it.
    QCursor::setPos(5000, 5000);
    const QString filter = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();

    bool ok = true;
    int rendered = 0;
    for (const Scene &scene : registeredScenes()) {
        if (!filter.isEmpty() && !scene.name.contains(filter))
            continue;
        ok = render(scene, folder) && ok;
        ++rendered;
    }
    if (rendered == 0) {
        std::fprintf(stderr, "screens: no scene matches\n");
        return 1;
    }
    return ok ? 0 : 1;
}

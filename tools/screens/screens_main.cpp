// Renders every registered scene of the client to PNG files at 1280 x 800, offscreen.
//   ulovant-screens [--window WxH] <output folder> [name filter]
// The optional filter keeps the scenes whose name contains it. --window gives the window another
// size in logical pixels; with Qt's own -platform and QT_SCALE_FACTOR the pictures show the client
// on a real display at that scale (scripts/screens-small does so under Xvfb).

#include "scene.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPixmap>
#include <QStandardPaths>
#include <QCursor>

#include <cstdio>

namespace {

QSize windowSize(1280, 800);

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
    MyApp *app = client->open(windowSize).release();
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
    if (picture.deviceIndependentSize().toSize() != windowSize || !picture.save(path, "PNG")) {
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
    // Qt's own options (-platform) are gone from the arguments by now.
    QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.takeFirst();
    if (arguments.size() >= 2 && arguments[0] == u"--window") {
        const QStringList size = arguments[1].split(u'x');
        windowSize = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
        arguments.remove(0, 2);
    }
    if (arguments.isEmpty() || arguments.size() > 2 || windowSize.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--window WxH] <output folder> [name filter]\n", qPrintable(program));
        return 2;
    }
    const QDir folder(arguments[0]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screens: cannot make %s\n", qPrintable(arguments[0]));
        return 1;
    }
    // The pointer rests outside every window, so that no control shows the look of one under it.
    QCursor::setPos(5000, 5000);
    const QString filter = arguments.value(1);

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

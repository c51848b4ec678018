// Renders every registered scene of the client to PNG files at 1280 x 800, offscreen.
//   ulovant-screens [--system-palette normal|dark|high-contrast] [--high-contrast-on] [--window WxH]
//                   <output folder> [name filter]
// The optional filter keeps the scenes whose name contains it. --system-palette stands in for the
// desktop's palette (normal: the widget style's own), --high-contrast-on for the system's
// high-contrast setting; by default neither is changed. --window gives the window another size in
// logical pixels; with Qt's own -platform and QT_SCALE_FACTOR the pictures show the client on a
// real display at that scale (scripts/screens-small does so under Xvfb).

#include "scene.h"
#include "system_palettes.h"

#include "platform/high_contrast.h"
#include "support/injected_high_contrast.h"
#include "widgets/look.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

namespace {

QtMessageHandler defaultHandler = nullptr;

void quietPlatformNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    defaultHandler(type, context, message);
}

// One scene in a client of its own; false when the scene could not be rendered.
bool render(const Scene &scene, const QDir &folder, QSize windowSize)
{
    PlayedScene played = playScene(scene, windowSize);
    if (!played.window) {
        std::fprintf(stderr, "screens: the window of %s did not show\n", qPrintable(scene.name));
        return false;
    }
    played.window->hide();
    // Both kept to the end of the run: work a scene started may still come back to its screens.
    (void)played.window.release();
    (void)played.client.release();

    const QString path = folder.filePath(scene.name + QStringLiteral(".png"));
    if (played.picture.deviceIndependentSize().toSize() != windowSize || !played.picture.save(path, "PNG")) {
        std::fprintf(stderr, "screens: could not render %s\n", qPrintable(scene.name));
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

struct Options {
    SystemPalette palette = SystemPalette::Normal;
    bool highContrastOn = false;
    QSize window = sceneWindowSize;
    QString folder;
    QString filter;
};

std::optional<Options> readOptions(const QStringList &arguments)
{
    Options options;
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--high-contrast-on")) {
            options.highContrastOn = true;
        } else if (argument == QLatin1String("--system-palette") && i + 1 < arguments.size()) {
            const std::optional<SystemPalette> palette = systemPaletteNamed(arguments[++i]);
            if (!palette)
                return std::nullopt;
            options.palette = *palette;
        } else if (argument == QLatin1String("--window") && i + 1 < arguments.size()) {
            const QStringList size = arguments[++i].split(u'x');
            options.window = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
            if (options.window.isEmpty())
                return std::nullopt;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else {
            positional << argument;
        }
    }
    if (positional.isEmpty() || positional.size() > 2)
        return std::nullopt;
    options.folder = positional.value(0);
    options.filter = positional.value(1);
    return options;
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
    const std::optional<Options> options = readOptions(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--system-palette normal|dark|high-contrast] [--high-contrast-on] [--window WxH] "
                     "<output folder> [name filter]\n",
                     argv[0]);
        return 2;
    }
    const QDir folder(options->folder);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screens: cannot make %s\n", qPrintable(options->folder));
        return 1;
    }
    // The system's palette first, as the desktop gives it before the client starts.
    useSystemPalette(options->palette);
    LookSwitch look(std::make_unique<InjectedHighContrastSetting>(options->highContrastOn));
    // The pointer rests outside every window, so that no control shows the look of one under it.
    QCursor::setPos(5000, 5000);

    bool ok = true;
    int rendered = 0;
    for (const Scene &scene : registeredScenes()) {
        if (!options->filter.isEmpty() && !scene.name.contains(options->filter))
            continue;
        ok = render(scene, folder, options->window) && ok;
        ++rendered;
    }
    if (rendered == 0) {
        std::fprintf(stderr, "screens: no scene matches\n");
        return 1;
    }
    return ok ? 0 : 1;
}

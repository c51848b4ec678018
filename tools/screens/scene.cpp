/*
 * Scenes register themselves in one shared list while static objects are built; playScene then
 * runs one against a new client and pictures the window it leaves. Inside a scene, SceneContext
 * looks up visible widgets and keeps the event loop running during waits.
 */
#include "scene.h"

#include <QTest>

#include <algorithm>

namespace {
std::vector<Scene> &scenes()
{
    // Built at the first call, so a SceneRegistration in another file can add to it whatever order
    // the files' static objects are built in.
    static std::vector<Scene> all;
    return all;
}
} // namespace

SceneRegistration::SceneRegistration(const QString &name, SceneFunction run, UiClient::Route route)
{
    scenes().push_back({name, std::move(run), route});
}

std::vector<Scene> registeredScenes()
{
    std::vector<Scene> sorted = scenes();
    std::sort(sorted.begin(), sorted.end(), [](const Scene &a, const Scene &b) { return a.name < b.name; });
    return sorted;
}

PlayedScene playScene(const Scene &scene, QSize windowSize)
{
    PlayedScene played;
    played.client = std::make_unique<UiClient>(scene.route);
    played.window = played.client->open(windowSize);
    if (!played.window)
        return played;
    SceneContext context(*played.window, *played.client);
    scene.run(context);
    // Layouts that the scene's last step asked for are done before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    played.picture = played.window->grab().toImage();
    return played;
}

SceneContext::SceneContext(MyApp &app, UiClient &client) : _app(app), _client(client) {}

bool SceneContext::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QWidget *SceneContext::_findVisible(const QMetaObject &type, const QString &objectName)
{
    QWidget *found = nullptr;
    // Later children lie on top: on a stack the newest screen comes last.
    for (QWidget *widget : _app.findChildren<QWidget *>(objectName)) {
        // isVisible() is also false when a parent is hidden, so widgets on hidden screens are
        // passed over.
        if (widget->isVisible() && type.cast(widget))
            found = widget;
    }
    return found;
}

#include "scene.h"

#include <QTest>

#include <algorithm>

namespace {
std::vector<Scene> &scenes()
{
    static std::vector<Scene> all;
    return all;
}
} // namespace

SceneRegistration::SceneRegistration(const QString &name, SceneFunction run)
{
    scenes().push_back({name, std::move(run)});
}

std::vector<Scene> registeredScenes()
{
    std::vector<Scene> sorted = scenes();
    std::sort(sorted.begin(), sorted.end(), [](const Scene &a, const Scene &b) { return a.name < b.name; });
    return sorted;
}

SceneContext::SceneContext(MyApp &app, UiClient &client)
    : _app(app)
    , _client(client)
{
}

bool SceneContext::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QWidget *SceneContext::_findVisible(const QMetaObject &type, const QString &objectName)
{
    QWidget *found = nullptr;
    // Later children lie on top: on a stack the newest screen comes last.
    for (QWidget *widget : _app.findChildren<QWidget *>(objectName)) {
        if (widget->isVisible() && type.cast(widget))
            found = widget;
    }
    return found;
}

#pragma once

// The screenshot tool's scenes. A scene brings a freshly started client into one state worth
// seeing; the tool then saves the window as <scene name>.png at 1280 x 800.
//
// Each area adds its scenes in a file of its own, tools/screens/scenes_<area>.cpp:
//
//     static const SceneRegistration loginLoading(u"login-loading"_s, [](SceneContext &scene) {
//         scene.backend().enqueue({200, "application/json", R"({"token":"t","email":"e"})"});
//         QTest::mouseClick(scene.find<QPushButton>(u"loginButton"_s), Qt::LeftButton);
//     });
//
// Before a scene runs, the client is set up as a test would set it up: an empty in-memory token
// store, the base URL of a loopback TLS backend of the scene's own (trusted by this process only),
// and a new MyApp shown at 1280 x 800 with Login on its outer stack.

#include "app.h"

#include <QString>
#include <QWidget>

#include <functional>

class MemoryStore;
namespace backend_sim {
class ScriptedBackend;
}

class SceneContext {
public:
    SceneContext(MyApp &app, backend_sim::ScriptedBackend &backend, MemoryStore &store);

    MyApp &app() { return _app; }
    backend_sim::ScriptedBackend &backend() { return _backend; }
    MemoryStore &store() { return _store; }

    // The visible widget of that type and objectName on the top screens, or nullptr. With several,
    // the one on the topmost screen.
    template<typename W>
    W *find(const QString &objectName)
    {
        return qobject_cast<W *>(_findVisible(W::staticMetaObject, objectName));
    }

    // Puts an access token into the store, as an earlier login would have.
    void storeToken(const QString &token);

    // Runs the event loop until the condition holds (true) or timeoutMs pass (false).
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

private:
    QWidget *_findVisible(const QMetaObject &type, const QString &objectName);

    MyApp &_app;
    backend_sim::ScriptedBackend &_backend;
    MemoryStore &_store;
};

using SceneFunction = std::function<void(SceneContext &)>;

// Registers a scene at start-up; scene names are file names, unique, e.g. "login-idle".
struct SceneRegistration {
    SceneRegistration(const QString &name, SceneFunction run);
};

struct Scene {
    QString name;
    SceneFunction run;
};

// Every registered scene, sorted by name.
std::vector<Scene> registeredScenes();

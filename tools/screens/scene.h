#pragma once

// The screenshot tool's scenes. A scene brings a freshly started client into one state worth
// seeing; the tool then saves the window as <scene name>.png at 1280 x 800.
//
// Each area adds its scenes in a file of its own, tools/screens/scenes_<area>.cpp (listed in
// tools/screens/CMakeLists.txt):
//
//     static const SceneRegistration loginLoading(u"login-loading"_s, [](SceneContext &scene) {
//         scene.backend().enqueue({200, "application/json", R"({"token":"t","email":"e"})"});
//         QTest::mouseClick(scene.find<QPushButton>(u"loginButton"_s), Qt::LeftButton);
//     });
//
// Before a scene runs, the client is set up as a UI test sets it up (support/ui_client.h): an empty
// in-memory token store, a loopback TLS backend of the scene's own (trusted by this process only),
// and a new MyApp shown at 1280 x 800 with Login on its outer stack.

#include "app.h"

#include "support/ui_client.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class SceneContext {
public:
    SceneContext(MyApp &app, UiClient &client);

    MyApp &app() { return _app; }
    backend_sim::ScriptedBackend &backend() { return _client.backend; }

    // The visible widget of that type and objectName on the top screens, or nullptr. With several,
    // the one on the topmost screen.
    template<typename W>
    W *find(const QString &objectName)
    {
        return qobject_cast<W *>(_findVisible(W::staticMetaObject, objectName));
    }

    // Puts an access token into the store, as an earlier login would have.
    void storeToken(const QString &token) { _client.storeToken(token); }

    // Runs the event loop until the condition holds (true) or timeoutMs pass (false).
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

private:
    QWidget *_findVisible(const QMetaObject &type, const QString &objectName);

    MyApp &_app;
    UiClient &_client;
};

using SceneFunction = std::function<void(SceneContext &)>;

// Registers a scene at start-up; scene names are file names, unique, e.g. "login-idle". A scene
// whose route is Held reaches its backend through a HeldRelay that lets no connection through, so
// every call it starts stays under way until the scene's client goes.
struct SceneRegistration {
    SceneRegistration(const QString &name, SceneFunction run, UiClient::Route route = UiClient::Route::Direct);
};

struct Scene {
    QString name;
    SceneFunction run;
    UiClient::Route route = UiClient::Route::Direct;
};

// Every registered scene, sorted by name.
std::vector<Scene> registeredScenes();

// The size every scene is shown and pictured at.
inline constexpr QSize sceneWindowSize(1280, 800);

// A scene played in a client of its own: the window as the scene left it and its picture. The
// window goes before its client.
struct PlayedScene {
    std::unique_ptr<UiClient> client;
    std::unique_ptr<MyApp> window;
    QImage picture;
};

// Plays the scene in a new client whose window has that size; a null window when the window did
// not show.
PlayedScene playScene(const Scene &scene, QSize windowSize = sceneWindowSize);

// Scenes of the login and account screens.

#include "scene.h"

#include "scripted_backend.h"
#include "widgets/admin_screen.h"
#include "widgets/link_line.h"
#include "widgets/message_bar.h"
#include "widgets/side_menu.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

void typeCredentials(SceneContext &scene)
{
    QTest::keyClicks(scene.find<QLineEdit>(u"emailField"_s), u"gestor@ulovant.com.br"_s);
    QTest::keyClicks(scene.find<QLineEdit>(u"senhaField"_s), u"ulovant123"_s);
}

const SceneRegistration loginIdle(u"login-idle"_s, [](SceneContext &) {});

const SceneRegistration loginTyped(u"login-typed-password-shown"_s, [](SceneContext &scene) {
    typeCredentials(scene);
    QTest::mouseClick(scene.find<QToolButton>(u"eyeButton"_s), Qt::LeftButton);
});

// Right after the click, before the answer: the button shows the spinner. The login's connection
// is held until the scene's client goes, so the login stays under way however long the picture
// takes on a busy machine.
const SceneRegistration loginLoading(
    u"login-loading"_s,
    [](SceneContext &scene) {
        typeCredentials(scene);
        QTest::mouseClick(scene.find<QPushButton>(u"loginButton"_s), Qt::LeftButton);
    },
    UiClient::Route::Held);

// A refusal without an "error" member.
const SceneRegistration loginRefused(u"login-refused-message"_s, [](SceneContext &scene) {
    typeCredentials(scene);
    scene.backend().enqueue({401, "application/json", "{}"});
    QTest::mouseClick(scene.find<QPushButton>(u"loginButton"_s), Qt::LeftButton);
    scene.waitUntil([&] { return scene.find<MessageBar>(u"messageBar"_s) != nullptr; });
    scene.waitUntil([&] { return scene.find<QPushButton>(u"loginButton"_s)->text() == u"Login"_s; });
});

const SceneRegistration cadastro(u"cadastro"_s, [](SceneContext &scene) {
    QTest::mouseClick(scene.find<LinkLine>(u"cadastroLink"_s), Qt::LeftButton);
});

const SceneRegistration cadastroTyped(u"cadastro-typed"_s, [](SceneContext &scene) {
    QTest::mouseClick(scene.find<LinkLine>(u"cadastroLink"_s), Qt::LeftButton);
    QTest::keyClicks(scene.find<QLineEdit>(u"nomeField"_s), u"Ana"_s);
    QTest::keyClicks(scene.find<QLineEdit>(u"sobrenomeField"_s), u"Souza"_s);
    QTest::keyClicks(scene.find<QLineEdit>(u"emailField"_s), u"ana@exemplo.com"_s);
    QTest::keyClicks(scene.find<QLineEdit>(u"senhaField"_s), u"segredo"_s);
});

// The side menu of the screen a successful login opens, slid in over the dimmed screen.
const SceneRegistration sideMenuOpen(u"side-menu-open"_s, [](SceneContext &scene) {
    typeCredentials(scene);
    scene.backend().enqueue({200, "application/json", R"({"token":"scene-token","email":"gestor@ulovant.com.br"})"});
    scene.backend().enqueue({200, "application/json", "[]"});
    QTest::mouseClick(scene.find<QPushButton>(u"loginButton"_s), Qt::LeftButton);
    AdminScreen *screen = nullptr;
    scene.waitUntil([&] { return (screen = qobject_cast<AdminScreen *>(scene.app().frame()->stack()->top())); });
    if (!screen)
        return;
    QTest::mouseClick(scene.find<QToolButton>(u"menuButton"_s), Qt::LeftButton);
    scene.waitUntil([&] { return screen->sideMenu()->openness() == 1.0; });
});

} // namespace

// Scenes reached by moving through the screens as a user would: the account form's "Cadastrar"
// to the location form, and the side menus on to the prize page with its stack of its own.

#include "scene.h"

#include "widgets/admin_screen.h"
#include "widgets/link_line.h"
#include "widgets/side_menu.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The visible admin screen whose menu button is on show, with its menu slid fully open.
AdminScreen *openMenu(SceneContext &scene)
{
    auto *button = scene.find<QToolButton>(u"menuButton"_s);
    if (!button)
        return nullptr;
    auto *screen = qobject_cast<AdminScreen *>(button->parentWidget()->parentWidget());
    QTest::mouseClick(button, Qt::LeftButton);
    scene.waitUntil([screen] { return screen->sideMenu()->openness() == 1.0; });
    return screen;
}

void toLocationForm(SceneContext &scene)
{
    QTest::mouseClick(scene.find<LinkLine>(u"cadastroLink"_s), Qt::LeftButton);
    QTest::mouseClick(scene.find<QPushButton>(u"cadastrarButton"_s), Qt::LeftButton);
}

void toPrizePage(SceneContext &scene)
{
    toLocationForm(scene);
    if (AdminScreen *form = openMenu(scene))
        QTest::mouseClick(form->sideMenu()->entries().at(1), Qt::LeftButton);
}

const SceneRegistration locationForm(u"localizacao-from-cadastro"_s, toLocationForm);

const SceneRegistration prizePage(u"premios-from-localizacao-menu"_s, toPrizePage);

// The prize screen lies on the prize page's own stack; its menu opens over it.
const SceneRegistration prizeMenu(u"premios-side-menu-open"_s, [](SceneContext &scene) {
    toPrizePage(scene);
    openMenu(scene);
});

} // namespace

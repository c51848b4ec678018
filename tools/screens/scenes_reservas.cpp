// Scenes of the reservation management screen: loading, a location chosen, the edit dialog.

#include "scene.h"

#include "support/combo_pick.h"

#include "demo_data.h"
#include "pages/gerenciamentoDeReservas.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/app_frame.h"
#include "widgets/editar_vaga_dialog.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void answerLocationList(SceneContext &scene)
{
    static const std::string list = backend_sim::locationListJson(backend_sim::seededLocations());
    scene.backend().enqueue({200, "application/json; charset=utf-8", list});
}

// Opens the management screen, as a login does, and waits for its locations.
void openScreen(SceneContext &scene)
{
    scene.storeToken(u"scene-token"_s);
    answerLocationList(scene);
    scene.app().frame()->push(new GerenciamentoDeReserva);
    scene.waitUntil([&] { return scene.find<QPushButton>(u"salvarAlteracoesButton"_s) != nullptr; });
}

// Chooses the location at that position in the drop-down and waits for its grid.
void chooseLocation(SceneContext &scene, int index)
{
    answerLocationList(scene);
    auto *locations = scene.find<QComboBox>(u"locationField"_s);
    if (!pickComboEntry(locations, index))
        return;
    scene.waitUntil([&] {
        auto *grid = scene.find<ListaDeVagas>(u"listaDeVagas"_s);
        return grid && grid->tileCount() > 0;
    });
}

void openTile(SceneContext &scene, qsizetype index)
{
    auto *grid = scene.find<ListaDeVagas>(u"listaDeVagas"_s);
    const QRect cell = grid->tileRect(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), cell.top() + 40));
}

// The request is under way: the progress indicator stands under the empty drop-down.
const SceneRegistration loading(u"reservas-loading"_s, [](SceneContext &scene) {
    scene.storeToken(u"scene-token"_s);
    scene.app().frame()->push(new GerenciamentoDeReserva);
});

const SceneRegistration noLocationChosen(u"reservas-no-location-chosen"_s,
                                         [](SceneContext &scene) { openScreen(scene); });

const SceneRegistration locationChosen(u"reservas-location-chosen"_s, [](SceneContext &scene) {
    openScreen(scene);
    chooseLocation(scene, 0);
});

// The location with thousands of spaces, scrolled half-way down.
const SceneRegistration largeLocation(u"reservas-large-location-scrolled"_s, [](SceneContext &scene) {
    openScreen(scene);
    chooseLocation(scene, 3);
    auto *grid = scene.find<ListaDeVagas>(u"listaDeVagas"_s);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
});

// The dialog of the space with the type the client does not know: no entry chosen, hint "Andar".
const SceneRegistration dialogOpen(u"reservas-edit-dialog"_s, [](SceneContext &scene) {
    openScreen(scene);
    chooseLocation(scene, 0);
    auto *grid = scene.find<ListaDeVagas>(u"listaDeVagas"_s);
    for (qsizetype i = 0; i < grid->tileCount(); ++i) {
        if (grid->tileAccessibleName(i).contains(u", vaga do tipo electric,"_s)) {
            openTile(scene, i);
            break;
        }
    }
    auto *floor = scene.find<QLineEdit>(u"floorField"_s);
    if (floor) {
        floor->selectAll();
        QTest::keyClicks(floor, u" 0x1F "_s);
    }
});

// A refused update: the message bar reports it.
const SceneRegistration saveRefused(u"reservas-save-refused"_s, [](SceneContext &scene) {
    openScreen(scene);
    chooseLocation(scene, 0);
    openTile(scene, 0);
    if (auto *salvar = scene.find<QPushButton>(u"salvarButton"_s))
        QTest::mouseClick(salvar, Qt::LeftButton);
    scene.backend().enqueue({409, "application/json; charset=utf-8", R"({"error":"Vaga em manutenção"})"});
    QTest::mouseClick(scene.find<QPushButton>(u"salvarAlteracoesButton"_s), Qt::LeftButton);
    scene.waitUntil([&] {
        auto *bar = scene.find<MessageBar>(u"messageBar"_s);
        return bar && !bar->currentText().isEmpty();
    });
});

} // namespace

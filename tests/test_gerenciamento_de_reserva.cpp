#include "app.h"
#include "models/parking_space_order.h"
#include "pages/gerenciamentoDeReservas.h"
#include "pages/gerencimentoDePremios.h"
#include "pages/login.h"
#include "services/service_locator.h"
#include "services/storage_service.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/app_frame.h"
#include "widgets/editar_vaga_dialog.h"
#include "widgets/leave_confirmation.h"
#include "widgets/message_bar.h"
#include "widgets/screen_stack.h"
#include "widgets/spinner.h"

#include "support/combo_pick.h"
#include "support/leave_question.h"
#include "support/lookup.h"
#include "support/management_screen.h"
#include "support/side_menu_use.h"
#include "support/stdout_capture.h"
#include "support/task_wait.h"
#include "support/ui_client.h"
#include "support/wire_json.h"

#include "demo_backend.h"
#include "demo_data.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTest>
#include <QWindow>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using backend_sim::DemoBackend;
using backend_sim::DemoEndpoint;
using backend_sim::DemoLocation;
using backend_sim::DemoSpace;

namespace {

// The client against the demo backend, with the backend's token stored as a login would have left
// it; optionally behind a relay that holds every connection until the test lets it through.
struct Client : BasicUiClient<DemoBackend> {
    explicit Client(Route route = Route::Direct) : BasicUiClient(route)
    {
        storeToken(QString::fromStdString(backend.token()));
    }

    // The window with the management screen on top of the login screen; false, the test failed,
    // when the screen lacks a control the tests reach through the helpers below.
    bool open()
    {
        app = BasicUiClient::open();
        if (!app)
            return false;
        // The screen holds the storage service too, besides what holds it now.
        quietHolders = storageHolders() + 1;
        screen = new GerenciamentoDeReserva;
        app->frame()->push(screen);
        return hasControls();
    }

    // The screen builds its controls once, so a test that has seen them all may use the helpers'
    // pointers without checking each.
    bool hasControls() const
    {
        return locationField() && grid() && spinner() && salvarAlteracoes() && leaveConfirmation();
    }

    // Through the holding relay: lets the held load through and waits until the grid shows.
    bool passHeldLoad()
    {
        if (!QTest::qWaitFor([this] { return relay->heldCount() == 1; }, 15000))
            return false;
        relay->release();
        return QTest::qWaitFor([this] { return showsGrid(); }, 15000);
    }
    // Through the holding relay: the screen open, its locations loaded and the spaces of one shown.
    bool openOnLocation(int index) { return open() && passHeldLoad() && choose(index) && passHeldLoad(); }

    // Calls hold the storage service while they run; with none under way only the registry, the
    // sign-in services and the screen hold it.
    static long storageHolders() { return getIt().get<StorageService>().use_count(); }
    bool callsUnderWay() const { return storageHolders() > quietHolders; }

    std::vector<backend_sim::ReceivedRequest> updates() const
    {
        std::vector<backend_sim::ReceivedRequest> patches;
        for (const auto &request : backend.requests()) {
            if (request.method == "PATCH")
                patches.push_back(request);
        }
        return patches;
    }

    template<typename W>
    W *find(const QString &name) const
    {
        return requireChild<W>(screen, name);
    }
    QComboBox *locationField() const { return ::locationField(screen); }
    ListaDeVagas *grid() const { return ::grid(screen); }
    QWidget *spinner() const { return find<Spinner>(u"loadingIndicator"_s); }
    QPushButton *salvarAlteracoes() const { return find<QPushButton>(u"salvarAlteracoesButton"_s); }
    LeaveConfirmation *leaveConfirmation() const { return requireChild<LeaveConfirmation>(app.get()); }
    MessageBar *messageBar() const { return app->frame()->messageBar(); }
    EditarVagaDialog *dialog() const { return editDialog(app.get()); }
    bool showsGrid() const
    {
        const ListaDeVagas *shown = grid();
        const QWidget *loading = spinner();
        return shown && loading && shown->isVisible() && !loading->isVisible();
    }

    bool choose(int index)
    {
        QComboBox *locations = locationField();
        return locations && pickComboEntry(locations, index);
    }

    bool chooseAndWait(int index)
    {
        const int loads = backend.requestCount(DemoEndpoint::LocationList);
        return choose(index)
               && QTest::qWaitFor(
                   [&] {
                       return backend.requestCount(DemoEndpoint::LocationList) > loads && showsGrid()
                              && !callsUnderWay();
                   },
                   15000);
    }

    // The tile of the space with that name, by what the grid tells screen readers; -1, the test
    // failed, when the grid shows none.
    qsizetype tileOf(const QString &name) const
    {
        const QString prefix = name + u", vaga do tipo "_s;
        const ListaDeVagas *tiles = grid();
        if (!tiles)
            return -1;
        for (qsizetype i = 0; i < tiles->tileCount(); ++i) {
            if (tiles->tileAccessibleName(i).startsWith(prefix))
                return i;
        }
        lookup::fail("no tile of the space \"" + name.toUtf8() + "\" in " + lookup::describe(tiles), __FILE__,
                     __LINE__);
        return -1;
    }

    // Scrolls the tile into view and clicks its box; returns the dialog it opens.
    EditarVagaDialog *openTile(qsizetype index) { return ::openTile(grid(), app.get(), index); }

    // Opens the tile's dialog, makes the edit and presses "Salvar".
    bool edit(qsizetype index, const TileEdit &change) { return editTile(grid(), app.get(), index, change); }

    std::unique_ptr<MyApp> app;
    GerenciamentoDeReserva *screen = nullptr;
    long quietHolders = 0;
};

nlohmann::json bodyOf(const backend_sim::ReceivedRequest &request)
{
    return nlohmann::json::parse(request.body);
}

std::string updateTarget(const DemoSpace &space)
{
    return "/ParkingSpace?id=" + space.id;
}

// A location list of one location, "l", whose spaces are named prefix + " 1" onwards.
std::string oneLocationList(const std::string &prefix, int spaces)
{
    wire_json::Location location{.id = "l",
                                 .address = "Rua A",
                                 .reservationGraceInMinutes = 1,
                                 .cancellationFeeRate = 1,
                                 .reservationFeeRate = 1,
                                 .hourlyParkingRate = 1};
    std::string list;
    wire_json::Appender out(list);
    out.openList();
    out.openLocation(location);
    for (int i = 1; i <= spaces; ++i)
        out.space({.id = std::to_string(i), .name = prefix + ' ' + std::to_string(i)});
    out.closeLocation();
    out.closeList();
    return list;
}

QString failureText(const QString &error)
{
    return u"Erro ao salvar alterações: Exception: Erro na comunicação com a API: Exception: Erro ao salvar alterações: "_s
           + error;
}

} // namespace

class TestGerenciamentoDeReserva : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void opensLoadingThenShowsTheLocationsAndAnEmptyGrid()
    {
        Client client(Client::Route::Held);
        QVERIFY(client.open());
        QCOMPARE(client.app->frame()->stack()->top(), client.screen);
        const QLabel *title = requireChild<QLabel>(client.screen, u"appBarTitle"_s);
        STOP_IF_FAILED();
        QCOMPARE(title->text(), u"Gerenciamento de reservas"_s);
        QVERIFY(client.spinner()->isVisible());
        QVERIFY(!client.grid()->isVisible());
        QVERIFY(!client.salvarAlteracoes()->isVisible());
        QCOMPARE(client.locationField()->placeholderText(), u"Selecionar localização"_s);
        QCOMPARE(client.locationField()->count(), 0);
        // Nothing to choose yet: the list does not open.
        QTest::mouseClick(client.locationField(), Qt::LeftButton);
        QVERIFY(!client.locationField()->view()->isVisible());

        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release();
        QTRY_VERIFY(client.showsGrid());

        const auto requests = client.backend.requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, std::string("POST"));
        QCOMPARE(requests[0].target, std::string("/Location/list"));
        QCOMPARE(requests[0].body, std::string(R"({"locationIds":[],"includeParkingSpaces":true})"));
        QCOMPARE(requests[0].header("Authorization"), std::optional("Bearer " + client.backend.token()));

        const auto locations = client.backend.locations();
        QCOMPARE(client.locationField()->count(), int(locations.size()));
        for (size_t i = 0; i < locations.size(); ++i)
            QCOMPARE(client.locationField()->itemText(int(i)), QString::fromStdString(locations[i].name));
        QCOMPARE(client.locationField()->currentIndex(), -1);
        QCOMPARE(client.grid()->tileCount(), 0);

        QStringList legend;
        for (QLabel *label : client.screen->findChildren<QLabel *>(u"legendaLabel"_s))
            legend << label->text();
        QCOMPARE(legend, (QStringList{u"Elétrico"_s, u"Combustão"_s, u"Outros"_s}));
        QVERIFY(client.salvarAlteracoes()->isVisible() && client.salvarAlteracoes()->isEnabled());
        QCOMPARE(client.salvarAlteracoes()->text(), u"Salvar Alterações"_s);

        // The panel: 500 x 500, centred below the title bar.
        QWidget *panel = client.find<QWidget>(u"reservasPanel"_s);
        QCOMPARE(panel->size(), QSize(500, 500));
        const QPoint centre = panel->mapTo(client.screen, panel->rect().center());
        QVERIFY(qAbs(centre.x() - client.screen->width() / 2) <= 1);
    }

    void saveWithNothingPendingSendsNothing()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        QVERIFY(client.updates().empty());
    }

    void firstLoadFailsSilently_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("refused") << true;
        QTest::newRow("no token") << false;
    }

    void firstLoadFailsSilently()
    {
        QFETCH(bool, withToken);
        Client client;
        if (withToken)
            client.backend.failRequest(DemoEndpoint::LocationList, 1, 500, "indisponível");
        else
            client.store->remove();
        QVERIFY(client.open());
        QTRY_COMPARE(client.backend.requestCount(DemoEndpoint::LocationList), withToken ? 1 : 0);
        QTRY_VERIFY(!client.callsUnderWay());

        QVERIFY(client.spinner()->isVisible());
        QVERIFY(!client.grid()->isVisible());
        QCOMPARE(client.locationField()->count(), 0);
        QVERIFY(client.messageBar()->currentText().isEmpty());
        QTest::mouseClick(client.locationField(), Qt::LeftButton);
        QVERIFY(!client.locationField()->view()->isVisible());
        // No retry follows.
        QCOMPARE(client.backend.requestCount(DemoEndpoint::LocationList), withToken ? 1 : 0);
    }

    void choosingALocationShowsItsSpacesInDisplayOrder()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        QCOMPARE(client.locationField()->currentText(), QString::fromStdString(client.backend.locations()[0].name));

        const DemoLocation location = client.backend.locations()[0];
        QCOMPARE(client.grid()->tileCount(), qsizetype(location.parkingSpaces.size()));
        std::vector<ParkingSpaceModel> expected;
        for (const DemoSpace &space : location.parkingSpaces)
            expected.push_back(ParkingSpaceModel({.id = QString::fromStdString(space.id),
                                                  .floor = space.floor,
                                                  .name = QString::fromStdString(space.name),
                                                  .isOccupied = space.isOccupied,
                                                  .type = QString::fromStdString(space.type)}));
        sortParkingSpaces(expected);
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY(
                client.grid()->tileAccessibleName(qsizetype(i)).startsWith(expected[i].name() + u", vaga do tipo "_s));

        const qsizetype nine = client.tileOf(u"Vaga 9"_s), ten = client.tileOf(u"Vaga 10"_s),
                        hundred = client.tileOf(u"Vaga 100"_s);
        QVERIFY(nine >= 0 && ten >= 0 && hundred >= 0);
        QVERIFY(nine < ten && ten < hundred);
        QVERIFY(client.tileOf(u"B2"_s) < client.tileOf(u"A10"_s));
    }

    // A list long enough to be read in batches, its names in no order, shows in display order.
    void aLongListShowsItsSpacesInDisplayOrder()
    {
        constexpr int spaces = 200000; // 23 MB of list, read in batches by several threads
        Client client;
        client.backend.replaceLocations(backend_sim::locationsWithLargeOne(spaces));
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        const int large = client.locationField()->count() - 1;
        QVERIFY(client.chooseAndWait(large));
        QCOMPARE(client.grid()->tileCount(), qsizetype(spaces));
        // The names are "Vaga 1" to "Vaga 200000": every tile shows the next.
        for (int tile = 0; tile < spaces; ++tile) {
            if (!client.grid()->tileAccessibleName(tile).startsWith(u"Vaga %1, "_s.arg(tile + 1)))
                QFAIL(qPrintable(u"tile %1: %2"_s.arg(tile).arg(client.grid()->tileAccessibleName(tile))));
        }
    }

    void anEditChangesTheTileInPlaceAndTheSaveSendsIt()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));

        const DemoSpace before = client.backend.locations()[0].parkingSpaces[0]; // an "Electric" space
        const qsizetype tile = client.tileOf(QString::fromStdString(before.name));
        QVERIFY(tile >= 0);
        QVERIFY(client.edit(tile, {.typeIndex = 1, .floorText = u"-2"_s, .flipOccupied = true}));

        const QString occupancy = before.isOccupied ? u"Livre"_s : u"Ocupado"_s;
        QCOMPARE(client.grid()->tileAccessibleName(tile),
                 u"%1, vaga do tipo Combustão, %2"_s.arg(QString::fromStdString(before.name), occupancy));
        QVERIFY(client.updates().empty());

        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        const auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(1));
        QCOMPARE(updates[0].target, updateTarget(before));
        QCOMPARE(updates[0].body, wire_json::update({.floor = -2,
                                                     .parkingSpaceName = before.name,
                                                     .parkingSpaceType = 1,
                                                     .isOccupied = !before.isOccupied}));
        const auto after = client.backend.space(before.id);
        QVERIFY(after);
        QCOMPARE(after->floor, -2);
        QCOMPARE(after->type, std::string("Combustion"));

        // Nothing is pending any more.
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->waitingCount(), 1);
        QCOMPARE(client.updates().size(), size_t(1));
    }

    // A load that ends while the dialog is open hands the grid fresh spaces under it; "Salvar"
    // still reaches the screen, which shows the edit among the fresh spaces and sends it.
    void anEditSavedAfterALoadEndedUnderTheDialogReachesTheScreen()
    {
        Client client(Client::Route::Held);
        QVERIFY(client.open());
        QVERIFY(client.passHeldLoad());
        QVERIFY(client.choose(0));
        QTRY_COMPARE(client.relay->heldCount(), 1);
        QVERIFY(client.choose(0));
        QTRY_COMPARE(client.relay->heldCount(), 2);
        client.relay->release(0);
        QTRY_VERIFY(client.showsGrid());

        const DemoSpace space = client.backend.locations()[0].parkingSpaces[0];
        const qsizetype tile = client.tileOf(QString::fromStdString(space.name));
        QVERIFY(tile >= 0);
        EditarVagaDialog *dialog = client.openTile(tile);
        QVERIFY(dialog);
        auto *occupied = requireChild<QCheckBox>(dialog, u"occupiedBox"_s);
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(occupied, Qt::LeftButton);
        client.relay->release(0);
        QTRY_VERIFY(!client.callsUnderWay());
        QTest::mouseClick(salvar, Qt::LeftButton);
        QTRY_VERIFY(!client.dialog());

        const QString occupancy = space.isOccupied ? u", Livre"_s : u", Ocupado"_s;
        QVERIFY(client.grid()->tileAccessibleName(tile).endsWith(occupancy));
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release();
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        const auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(1));
        QCOMPARE(updates[0].target, updateTarget(space));
        QCOMPARE(bodyOf(updates[0])["isOccupied"].get<bool>(), !space.isOccupied);
    }

    void editingOneSpaceTwiceSendsTwoUpdatesInOrder()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(1));
        const DemoSpace space = client.backend.locations()[1].parkingSpaces[5];
        const qsizetype tile = client.tileOf(QString::fromStdString(space.name));
        QVERIFY(client.edit(tile, {.typeIndex = 0, .floorText = u"7"_s}));
        QVERIFY(client.edit(tile, {.typeIndex = 2, .floorText = u"0x10"_s}));

        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        const auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(2));
        QCOMPARE(bodyOf(updates[0])["floor"].get<int>(), 7);
        QCOMPARE(bodyOf(updates[0])["parkingSpaceType"].get<int>(), 0);
        QCOMPARE(bodyOf(updates[1])["floor"].get<int>(), 16);
        QCOMPARE(bodyOf(updates[1])["parkingSpaceType"].get<int>(), 2);
        QCOMPARE(client.backend.space(space.id)->floor, 16);
        QCOMPARE(client.backend.space(space.id)->type, std::string("Pcd"));
    }

    void theThirdOfFiveRefusedStopsTheWalkAndKeepsAllFive()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        const auto spaces = client.backend.locations()[0].parkingSpaces;
        for (int i = 0; i < 5; ++i)
            QVERIFY(client.edit(client.tileOf(QString::fromStdString(spaces[size_t(i)].name)),
                                {.floorText = QString::number(10 + i)}));

        client.backend.failRequest(DemoEndpoint::ParkingSpaceUpdate, 3, 409, "Vaga em uso");
        StdoutCapture output;
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->currentText(), failureText(u"Vaga em uso"_s));
        QCOMPARE(output.finish(), failureText(u"Vaga em uso"_s) + u'\n');

        auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i)
            QCOMPARE(updates[i].target, updateTarget(spaces[i]));
        QCOMPARE(client.backend.space(spaces[0].id)->floor, 10);
        QCOMPARE(client.backend.space(spaces[1].id)->floor, 11);
        QCOMPARE(client.backend.space(spaces[2].id)->floor, spaces[2].floor);
        QCOMPARE(client.backend.space(spaces[3].id)->floor, spaces[3].floor);

        // All five are still pending: the next save sends them again, in order.
        client.backend.clearRequests();
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.updates().size(), size_t(5));
        QTRY_VERIFY(!client.callsUnderWay());
        updates = client.updates();
        for (size_t i = 0; i < 5; ++i) {
            QCOMPARE(updates[i].target, updateTarget(spaces[i]));
            QCOMPARE(client.backend.space(spaces[i].id)->floor, std::int64_t(10 + i));
        }
    }

    // A refusal whose text runs to megabytes: the console line keeps all of it, the message bar
    // shows its beginning.
    void megabytesOfErrorTextAreLoggedWhole()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        QVERIFY(client.edit(0, {.floorText = u"7"_s}));

        const std::string error = "Vaga em uso: " + std::string(3 * 1024 * 1024, 'x');
        client.backend.failRequest(DemoEndpoint::ParkingSpaceUpdate, 1, 409, error);
        StdoutCapture output;
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        const QString whole = failureText(QString::fromStdString(error));
        QTRY_VERIFY(!client.messageBar()->currentText().isEmpty());
        QCOMPARE(output.finish(), whole + u'\n');
        const QString shown = client.messageBar()->currentText();
        QCOMPARE(shown, whole.left(MessageBar::maxShownLength - 1) + QChar(0x2026));
    }

    void withoutATokenTheSaveFailsAndSendsNothing()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        QVERIFY(client.edit(0, {.flipOccupied = true}));
        client.store->remove();

        StdoutCapture output;
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        const QString expected = u"Erro ao salvar alterações: Exception: Usuário não autenticado"_s;
        QTRY_COMPARE(client.messageBar()->currentText(), expected);
        QCOMPARE(output.finish(), expected + u'\n');
        QVERIFY(client.updates().empty());
    }

    // Edits not saved stay pending across loads of any location; choosing the chosen location
    // again reloads it, so the grid shows the backend's values.
    void pendingEditsSurviveLoadsAndChoosingAgainReloads()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        const DemoSpace space = client.backend.locations()[0].parkingSpaces[1];
        const qsizetype tile = client.tileOf(QString::fromStdString(space.name));
        const QString shownBefore = client.grid()->tileAccessibleName(tile);
        QVERIFY(client.edit(tile, {.flipOccupied = true}));
        QVERIFY(client.grid()->tileAccessibleName(tile) != shownBefore);

        QVERIFY(client.chooseAndWait(0));
        QCOMPARE(client.backend.requestCount(DemoEndpoint::LocationList), 3);
        QCOMPARE(client.grid()->tileAccessibleName(tile), shownBefore);

        QVERIFY(client.chooseAndWait(2));
        QCOMPARE(client.grid()->tileCount(), qsizetype(client.backend.locations()[2].parkingSpaces.size()));
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        const auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(1));
        QCOMPARE(updates[0].target, updateTarget(space));
        QCOMPARE(client.backend.space(space.id)->isOccupied, !space.isOccupied);
    }

    // A load fails when the backend refuses it, and when its names cannot be put in display order
    // (two numbers, one of them beyond 64 bits): either way silently, behind the indicator.
    void aFailedLoadOfSpacesKeepsTheIndicator_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("names that cannot be ordered") << false;
    }
    void aFailedLoadOfSpacesKeepsTheIndicator()
    {
        QFETCH(bool, refused);
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        const std::vector<DemoLocation> served = client.backend.locations();
        if (refused) {
            client.backend.failRequest(DemoEndpoint::LocationList, 1, 503, "manutenção");
        } else {
            std::vector<DemoLocation> unordered = served;
            unordered[1].parkingSpaces[0].name = "Vaga 123456789012345678901234567890";
            client.backend.replaceLocations(unordered);
        }
        QVERIFY(client.choose(1));
        QTRY_COMPARE(client.backend.requestCount(DemoEndpoint::LocationList), 3);
        QTRY_VERIFY(!client.callsUnderWay());
        QVERIFY(client.spinner()->isVisible());
        QVERIFY(!client.grid()->isVisible());
        QVERIFY(client.messageBar()->currentText().isEmpty());
        // The drop-down keeps its entries and choice, and a new choice loads again.
        QCOMPARE(client.locationField()->currentIndex(), 1);
        client.backend.replaceLocations(served);
        QVERIFY(client.chooseAndWait(1));
        QCOMPARE(client.grid()->tileCount(), qsizetype(client.backend.locations()[1].parkingSpaces.size()));
    }

    // Each load, as it ends, shows the location chosen at that moment, from its own fresh list.
    void overlappingLoadsShowTheLocationChosenWhenEachEnds()
    {
        Client client(Client::Route::Held);
        QVERIFY(client.open());
        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release();
        QTRY_VERIFY(client.showsGrid());

        QVERIFY(client.choose(0));
        QTRY_COMPARE(client.relay->heldCount(), 1);
        QVERIFY(client.choose(2));
        QTRY_COMPARE(client.relay->heldCount(), 2);
        QVERIFY(client.spinner()->isVisible());

        const auto locations = client.backend.locations();
        client.relay->release(0); // the load started for the first location ends first
        QTRY_VERIFY(client.showsGrid());
        QCOMPARE(client.grid()->tileCount(), qsizetype(locations[2].parkingSpaces.size()));

        // An edit, not saved, shows until the later load ends with the backend's values.
        const DemoSpace edited = locations[2].parkingSpaces[0];
        const qsizetype tile = client.tileOf(QString::fromStdString(edited.name));
        const QString backendValues = client.grid()->tileAccessibleName(tile);
        QVERIFY(client.edit(tile, {.flipOccupied = true}));
        QVERIFY(client.grid()->tileAccessibleName(tile) != backendValues);

        client.relay->release(0); // the load started for the last location
        QTRY_COMPARE(client.grid()->tileAccessibleName(tile), backendValues);
        QCOMPARE(client.locationField()->currentIndex(), 2);
        QCOMPARE(client.backend.requestCount(DemoEndpoint::LocationList), 3);
    }

    // Reading and sorting run off the UI thread, so a large answer that arrived first ends after a
    // small one that arrived later: the answer that arrived last still decides what is shown.
    void overlappingLoadsShowTheAnswerThatArrivedLast()
    {
        UiClient client(UiClient::Route::Held);
        client.storeToken(u"tk"_s);
        const std::optional<std::string> json = "application/json; charset=utf-8";
        client.backend.enqueue({200, json, oneLocationList("A", 0)});
        client.backend.enqueue({200, json, oneLocationList("Grande", 300000)}); // to the load let through first
        client.backend.enqueue({200, json, oneLocationList("Pequena", 3)});     // to the load let through last
        auto app = client.open();
        QVERIFY(app);
        auto *screen = new GerenciamentoDeReserva;
        app->frame()->push(screen);
        QComboBox *locationField = ::locationField(screen);
        ListaDeVagas *grid = ::grid(screen);
        STOP_IF_FAILED();
        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release();
        QTRY_VERIFY(grid->isVisible());

        QVERIFY(pickComboEntry(locationField, 0));
        QVERIFY(pickComboEntry(locationField, 0));
        QTRY_COMPARE(client.relay->heldCount(), 2);
        // The later load's answer comes in whole before the earlier load's is let through: the
        // client reads an answer on the thread pool as soon as it is in, and nothing else is
        // under way there.
        QVERIFY(drainOffThreadWork());
        client.relay->release(1);
        QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() > 0, 60000);
        client.relay->release(0);
        QTRY_COMPARE_WITH_TIMEOUT(grid->tileCount(), qsizetype(3), 60000);
        QVERIFY(drainOffThreadWork());

        QVERIFY(grid->isVisible());
        QCOMPARE(grid->tileCount(), qsizetype(3));
        QVERIFY(grid->tileAccessibleName(0).startsWith(u"Pequena 1, "_s));
    }

    void anEditDuringAWalkFailsItOnceTheUpdateUnderWayEnds()
    {
        Client client(Client::Route::Held);
        QVERIFY(client.openOnLocation(0));

        const auto spaces = client.backend.locations()[0].parkingSpaces;
        QVERIFY(client.edit(client.tileOf(QString::fromStdString(spaces[0].name)), {.floorText = u"1"_s}));

        StdoutCapture output;
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.relay->heldCount(), 1);
        // The grid and its dialog stay usable while the update is under way.
        QVERIFY(client.edit(client.tileOf(QString::fromStdString(spaces[1].name)), {.floorText = u"2"_s}));
        client.relay->release();

        QTRY_VERIFY(client.messageBar()->currentText().startsWith(u"Erro ao salvar alterações: "_s));
        const QString message = client.messageBar()->currentText();
        QVERIFY(message != u"Erro ao salvar alterações: "_s);
        QCOMPARE(output.finish(), message + u'\n');
        // The update under way was sent and ended; nothing more was.
        QCOMPARE(client.updates().size(), size_t(1));
        QCOMPARE(client.backend.space(spaces[0].id)->floor, 1);

        // Both edits are pending, the new one included.
        client.backend.clearRequests();
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release();
        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release();
        QTRY_COMPARE(client.backend.space(spaces[1].id)->floor, 2);
        const auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(2));
        QCOMPARE(updates[0].target, updateTarget(spaces[0]));
        QCOMPARE(updates[1].target, updateTarget(spaces[1]));
    }

    // The backend goes away after the first of three updates: its connection refused, or the
    // connection of the second update closed unanswered. The walk stops with a communication
    // failure, all three edits stay pending, and the next save sends each of them once.
    void theBackendGoneDuringAWalkKeepsEveryEdit_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("connection refused") << true;
        QTest::newRow("connection closed unanswered") << false;
    }
    void theBackendGoneDuringAWalkKeepsEveryEdit()
    {
        QFETCH(bool, refused);
        Client client(Client::Route::Held);
        QVERIFY(client.openOnLocation(0));
        const auto spaces = client.backend.locations()[0].parkingSpaces;
        for (int i = 0; i < 3; ++i)
            QVERIFY(client.edit(client.tileOf(QString::fromStdString(spaces[size_t(i)].name)),
                                {.floorText = QString::number(20 + i)}));

        StdoutCapture output;
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release();
        if (refused) {
            client.relay->refuseConnections();
        } else {
            QTRY_COMPARE(client.relay->heldCount(), 1);
            client.relay->drop();
        }
        const QString prefix = u"Erro ao salvar alterações: Exception: Erro na comunicação com a API: "_s;
        QTRY_VERIFY(client.messageBar()->currentText().startsWith(prefix));
        const QString message = client.messageBar()->currentText();
        QVERIFY(message.size() > prefix.size());
        QCOMPARE(output.finish(), message + u'\n');
        QCOMPARE(client.updates().size(), size_t(1));
        QCOMPARE(client.backend.space(spaces[0].id)->floor, 20);
        QCOMPARE(client.backend.space(spaces[1].id)->floor, spaces[1].floor);

        // The backend is back: all three go again, each once, in the order of the edits.
        if (refused)
            QVERIFY(client.relay->listenAgain());
        client.backend.clearRequests();
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE(client.relay->heldCount(), 1);
            client.relay->release();
        }
        // The failure's message shows for its 4 seconds first.
        QTRY_COMPARE_WITH_TIMEOUT(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s, 15000);
        QTRY_VERIFY(!client.callsUnderWay());
        const auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(updates[i].target, updateTarget(spaces[i]));
            QCOMPARE(client.backend.space(spaces[i].id)->floor, std::int64_t(20 + i));
        }
    }

    void twoWalksAtOnceEachReportTheirOwnOutcome()
    {
        Client client(Client::Route::Held);
        QVERIFY(client.openOnLocation(0));
        const DemoSpace space = client.backend.locations()[0].parkingSpaces[2];
        QVERIFY(client.edit(client.tileOf(QString::fromStdString(space.name)), {.floorText = u"5"_s}));

        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.relay->heldCount(), 2);
        client.relay->release(1);
        client.relay->release(0);
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        QTRY_COMPARE(client.messageBar()->waitingCount(), 1);
        QCOMPARE(client.updates().size(), size_t(2));
        QTRY_VERIFY(!client.callsUnderWay());

        // Both walks emptied the pending edits: a third sends nothing.
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->waitingCount(), 2);
        QCOMPARE(client.relay->heldCount(), 0);
        QCOMPARE(client.updates().size(), size_t(2));
    }

    // The first walk ends and empties the pending edits, an edit follows, then the second walk
    // ends: it sent only what was pending when it began, so the new edit stays pending.
    void aWalkThatEndsLateKeepsAnEditMadeAfterItBegan()
    {
        Client client(Client::Route::Held);
        QVERIFY(client.openOnLocation(0));
        const auto spaces = client.backend.locations()[0].parkingSpaces;
        QVERIFY(client.edit(client.tileOf(QString::fromStdString(spaces[0].name)), {.floorText = u"5"_s}));

        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.relay->heldCount(), 2);
        client.relay->release(0);
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);

        const qsizetype later = client.tileOf(QString::fromStdString(spaces[1].name));
        QVERIFY(client.edit(later, {.floorText = u"9"_s}));
        const QString shown = client.grid()->tileAccessibleName(later);
        client.relay->release(0);
        QTRY_COMPARE(client.messageBar()->waitingCount(), 1);
        QTRY_VERIFY(!client.callsUnderWay());
        QCOMPARE(client.updates().size(), size_t(2));
        QCOMPARE(client.grid()->tileAccessibleName(later), shown);

        // The edit made between the two ends is still pending: the next save sends it.
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.relay->heldCount(), 1);
        client.relay->release(0);
        QTRY_COMPARE(client.updates().size(), size_t(3));
        QCOMPARE(client.updates()[2].target, updateTarget(spaces[1]));
        QTRY_COMPARE(client.backend.space(spaces[1].id)->floor, 9);
    }

    void aSuccessfulLoginOpensTheScreen()
    {
        Client client;
        client.store->remove();
        client.app = std::make_unique<MyApp>();
        client.app->resize(1280, 800);
        client.app->show();
        QVERIFY(QTest::qWaitForWindowExposed(client.app.get()));
        auto *login = qobject_cast<Login *>(client.app->frame()->stack()->top());
        QVERIFY(login);
        auto *email = requireChild<QLineEdit>(login, u"emailField"_s);
        auto *senha = requireChild<QLineEdit>(login, u"senhaField"_s);
        auto *entrar = requireChild<QPushButton>(login, u"loginButton"_s);
        STOP_IF_FAILED();
        QTest::keyClicks(email, QString::fromLatin1(DemoBackend::demoEmail));
        QTest::keyClicks(senha, QString::fromLatin1(DemoBackend::demoPassword));
        QTest::mouseClick(entrar, Qt::LeftButton);

        QTRY_VERIFY(qobject_cast<GerenciamentoDeReserva *>(client.app->frame()->stack()->top()));
        client.screen = qobject_cast<GerenciamentoDeReserva *>(client.app->frame()->stack()->top());
        QVERIFY(client.hasControls());
        QTRY_VERIFY(client.showsGrid());
        QCOMPARE(client.locationField()->count(), int(client.backend.locations().size()));
    }

    // On the prize page's nested stack the screen works as on the outer one, and its dialog still
    // lies over the whole window.
    void onANestedStackTheDialogCoversTheWholeWindow()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(chooseMenuEntry(client.screen, u"Genreciamento de Premios"_s));
        auto *prizes = qobject_cast<GerenciamentoDePremios *>(client.app->frame()->stack()->top());
        QVERIFY(prizes);
        auto *home = qobject_cast<AdminScreen *>(prizes->frame()->stack()->top());
        QVERIFY(home);
        QVERIFY(chooseMenuEntry(home, u"Genreciamento de reservas"_s));
        auto *nested = qobject_cast<GerenciamentoDeReserva *>(prizes->frame()->stack()->top());
        QVERIFY(nested);
        QCOMPARE(ScreenStack::of(nested), prizes->frame()->stack());

        client.screen = nested;
        ++client.quietHolders; // the second screen holds the storage service too
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        EditarVagaDialog *dialog = client.openTile(0);
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), client.app.get());
        QCOMPARE(dialog->geometry(), client.app->rect());
        auto *floor = requireChild<QLineEdit>(dialog, u"floorField"_s);
        STOP_IF_FAILED();
        QTest::keyClick(floor, Qt::Key_Escape);
        QTRY_VERIFY(!client.dialog());
    }

    // The window asked to close (as its close button, Alt+F4 or another program ask it), or the
    // session ending, over pending edits: a question names the spaces, and nothing is sent while it
    // waits. "Sair sem salvar" closes the window with the edits unsent; "Cancelar" keeps the window
    // and every edit, which the next save sends.
    void leavingOverPendingEditsAsksFirst_data()
    {
        QTest::addColumn<bool>("sessionEnds");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<LeaveQuestionAnswerer::Way>("way");

        using Way = LeaveQuestionAnswerer::Way;
        QTest::newRow("window closed, leave") << false << u"Sair sem salvar"_s << Way::Mouse;
        QTest::newRow("window closed, cancel") << false << u"Cancelar"_s << Way::Mouse;
        QTest::newRow("window closed, leave by screen reader") << false << u"Sair sem salvar"_s << Way::ScreenReader;
        QTest::newRow("window closed, cancel by screen reader") << false << u"Cancelar"_s << Way::ScreenReader;
        QTest::newRow("session ends, leave") << true << u"Sair sem salvar"_s << Way::Mouse;
        QTest::newRow("session ends, cancel") << true << u"Cancelar"_s << Way::Mouse;
    }

    void leavingOverPendingEditsAsksFirst()
    {
        QFETCH(bool, sessionEnds);
        QFETCH(QString, answer);
        QFETCH(LeaveQuestionAnswerer::Way, way);
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        const auto spaces = client.backend.locations()[0].parkingSpaces;
        const qsizetype first = client.tileOf(QString::fromStdString(spaces[0].name));
        const qsizetype second = client.tileOf(QString::fromStdString(spaces[1].name));
        QVERIFY(first >= 0 && second >= 0);
        // Three edits of two spaces.
        QVERIFY(client.edit(first, {.flipOccupied = true}));
        QVERIFY(client.edit(second, {.flipOccupied = true}));
        QVERIFY(client.edit(first, {.floorText = u"7"_s}));

        LeaveQuestionAnswerer answerer(client.app.get(), answer, way);
        const bool letGo
            = sessionEnds ? client.leaveConfirmation()->letSessionEnd(true) : client.app->windowHandle()->close();
        QTRY_VERIFY(answerer.answered);
        QCOMPARE(answerer.text, u"As alterações de 2 vagas ainda não foram salvas."_s);
        QCOMPARE(answerer.informativeText, u"Se sair agora, essas alterações serão perdidas."_s);
        answerer.buttons.sort();
        QCOMPARE(answerer.buttons, (QStringList{u"Cancelar"_s, u"Sair sem salvar"_s}));
        QTRY_VERIFY(!leaveQuestion(client.app.get()));

        if (answer == u"Sair sem salvar"_s) {
            // A close request is answered later; the session's end waits for the answer.
            QCOMPARE(letGo, sessionEnds);
            QTRY_VERIFY(!client.app->isVisible());
            QVERIFY(client.updates().empty());
            return;
        }
        QVERIFY(!letGo);
        QTest::qWait(100);
        QVERIFY(client.app->isVisible());
        QCOMPARE(client.app->frame()->stack()->top(), client.screen);
        QVERIFY(client.updates().empty());
        QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
        QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        const auto updates = client.updates();
        QCOMPARE(updates.size(), size_t(3));
        QCOMPARE(updates[0].target, updateTarget(spaces[0]));
        QCOMPARE(updates[1].target, updateTarget(spaces[1]));
        QCOMPARE(updates[2].target, updateTarget(spaces[0]));
        QCOMPARE(bodyOf(updates[2])["floor"].get<int>(), 7);
    }

    // Nothing pending: the window closes at once and the session ends, with no question, also when
    // the session lets nobody ask.
    void withNothingPendingLeavingAsksNothing_data()
    {
        QTest::addColumn<bool>("editAndSave");
        QTest::newRow("no edit") << false;
        QTest::newRow("every edit saved") << true;
    }

    void withNothingPendingLeavingAsksNothing()
    {
        QFETCH(bool, editAndSave);
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        if (editAndSave) {
            QVERIFY(client.edit(0, {.flipOccupied = true}));
            QTest::mouseClick(client.salvarAlteracoes(), Qt::LeftButton);
            QTRY_COMPARE(client.messageBar()->currentText(), u"Alterações salvas com sucesso!"_s);
        }
        QVERIFY(client.leaveConfirmation()->letSessionEnd(true));
        QVERIFY(client.leaveConfirmation()->letSessionEnd(false));
        QVERIFY(client.app->isVisible());
        QVERIFY(client.app->windowHandle()->close());
        QVERIFY(!client.app->isVisible());
        QVERIFY(!client.app->findChild<QMessageBox *>());
    }

    // A session that lets nobody ask is kept from ending over pending edits; the window stays.
    void aSessionThatMayNotAskDoesNotEndOverPendingEdits()
    {
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        QVERIFY(client.chooseAndWait(0));
        QVERIFY(client.edit(0, {.flipOccupied = true}));
        QVERIFY(!client.leaveConfirmation()->letSessionEnd(false));
        QVERIFY(!client.app->findChild<QMessageBox *>());
        QVERIFY(client.app->isVisible());
    }

    // The window asks every screen on its stacks, not only the one on top: edits on a screen that
    // another covers, or on the prize page's nested stack, count too. A second close request while
    // the question is open brings no second question.
    void editsBelowTheTopScreenAreAskedAbout_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("under the location form") << false;
        QTest::newRow("on the prize page's stack") << true;
    }

    void editsBelowTheTopScreenAreAskedAbout()
    {
        QFETCH(bool, nested);
        Client client;
        QVERIFY(client.open());
        QTRY_VERIFY(client.showsGrid());
        if (nested) {
            QVERIFY(chooseMenuEntry(client.screen, u"Genreciamento de Premios"_s));
            auto *prizes = qobject_cast<GerenciamentoDePremios *>(client.app->frame()->stack()->top());
            QVERIFY(prizes);
            auto *home = qobject_cast<AdminScreen *>(prizes->frame()->stack()->top());
            QVERIFY(home);
            QVERIFY(chooseMenuEntry(home, u"Genreciamento de reservas"_s));
            client.screen = qobject_cast<GerenciamentoDeReserva *>(prizes->frame()->stack()->top());
            QVERIFY(client.screen);
            ++client.quietHolders; // the second screen holds the storage service too
            QTRY_VERIFY(client.showsGrid());
        }
        QVERIFY(client.chooseAndWait(0));
        QVERIFY(client.edit(0, {.flipOccupied = true}));
        QVERIFY(chooseMenuEntry(client.screen, u"Localizacao Cadastro"_s));
        QTRY_VERIFY(!client.screen->isVisible());

        QVERIFY(!client.app->windowHandle()->close());
        QTRY_VERIFY(leaveQuestion(client.app.get()));
        const QMessageBox *question = leaveQuestion(client.app.get());
        QVERIFY(question);
        QCOMPARE(question->text(), u"As alterações de 1 vaga ainda não foram salvas."_s);
        QVERIFY(!client.app->windowHandle()->close());
        QCOMPARE(client.app->findChildren<QMessageBox *>().size(), 1);

        LeaveQuestionAnswerer answerer(client.app.get(), u"Cancelar"_s, LeaveQuestionAnswerer::Way::Mouse);
        QTRY_VERIFY(answerer.answered);
        QTRY_VERIFY(!leaveQuestion(client.app.get()));
        QVERIFY(client.app->isVisible());
        QCOMPARE(client.screen->unsavedWork(), u"As alterações de 1 vaga ainda não foram salvas."_s);
    }

    void menuListsTheOtherScreens()
    {
        Client client;
        QVERIFY(client.open());
        QCOMPARE(sideMenuLabels(client.screen),
                 (QStringList{u"Localizacao Cadastro"_s, u"Genreciamento de Premios"_s}));
    }
};

QTEST_MAIN(TestGerenciamentoDeReserva)
#include "test_gerenciamento_de_reserva.moc"

#include "app.h"
#include "pages/cadastro.h"
#include "pages/gerenciamentoDeReservas.h"
#include "pages/gerencimentoDePremios.h"
#include "pages/localizacao.h"
#include "pages/login.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/admin_screen.h"
#include "widgets/app_frame.h"
#include "widgets/editar_vaga_dialog.h"
#include "widgets/link_line.h"
#include "widgets/prize_card.h"
#include "widgets/screen_stack.h"
#include "widgets/side_menu.h"

#include "platform/key_value_store.h"
#include "support/combo_pick.h"
#include "support/memory_store.h"
#include "support/test_tls.h"
#include "support/typing.h"

#include "demo_backend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using backend_sim::DemoBackend;
using backend_sim::DemoEndpoint;

namespace {

// The window against the demo backend, with an empty token store: nothing is signed in.
struct Window {
    DemoBackend backend{TestTls::instance().trustedServer()};
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::unique_ptr<MyApp> app;

    bool open()
    {
        setBaseUrlForTests(QString::fromStdString(backend.baseUrl()));
        setupLocator([s = store] { return std::static_pointer_cast<ProtectedStore>(s); });
        app = std::make_unique<MyApp>();
        app->resize(1280, 800);
        app->show();
        return QTest::qWaitForWindowExposed(app.get());
    }

    ScreenStack *outer() const { return app->frame()->stack(); }
    EditarVagaDialog *dialog() const { return app->findChild<EditarVagaDialog *>(u"editarVagaDialog"_s); }
};

QList<QWidget *> screensOn(const ScreenStack *stack)
{
    QList<QWidget *> screens;
    for (int i = 0; i < stack->count(); ++i)
        screens << stack->widget(i);
    return screens;
}

// The screen a move has just put on the stack: a new W on top of exactly the screens that were
// there before, in their order; nullptr when the move did anything else.
template<typename W>
W *pushedOnto(const ScreenStack *stack, const QList<QWidget *> &before)
{
    const QList<QWidget *> now = screensOn(stack);
    if (now.size() != before.size() + 1 || now.mid(0, before.size()) != before || before.contains(now.last()))
        return nullptr;
    auto *screen = qobject_cast<W *>(now.last());
    return screen && screen->isVisible() ? screen : nullptr;
}

// Opens the screen's side menu with its title bar's button and clicks the entry with that label.
bool chooseMenuEntry(AdminScreen *screen, const QString &label)
{
    QTest::mouseClick(screen->appBar()->findChild<QToolButton *>(u"menuButton"_s), Qt::LeftButton);
    if (!QTest::qWaitFor([screen] { return screen->sideMenu()->openness() == 1.0; }, 5000))
        return false;
    for (QPushButton *entry : screen->sideMenu()->entries()) {
        if (entry->text() == label) {
            QTest::mouseClick(entry, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

QLineEdit *field(QWidget *screen, const QString &name)
{
    return screen->findChild<QLineEdit *>(name);
}

void clickButton(QWidget *screen, const QString &name)
{
    QTest::mouseClick(screen->findChild<QPushButton *>(name), Qt::LeftButton);
}

void clickLink(QWidget *screen, const QString &name)
{
    QTest::mouseClick(screen->findChild<LinkLine *>(name), Qt::LeftButton);
}

QComboBox *locationField(GerenciamentoDeReserva *screen)
{
    return screen->findChild<QComboBox *>(u"locationField"_s);
}

// Picks the drop-down entry once the drop-down has its entries, and waits for the location's grid.
bool chooseLocation(GerenciamentoDeReserva *screen, int index)
{
    QComboBox *combo = locationField(screen);
    auto *grid = screen->findChild<ListaDeVagas *>(u"listaDeVagas"_s);
    return QTest::qWaitFor([combo, index] { return combo->count() > index; }, 15000) && pickComboEntry(combo, index)
           && QTest::qWaitFor([grid] { return grid->isVisible() && grid->tileCount() > 0; }, 15000);
}

ListaDeVagas *grid(GerenciamentoDeReserva *screen)
{
    return screen->findChild<ListaDeVagas *>(u"listaDeVagas"_s);
}


} // namespace

class TestScreenMap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Login -> Cadastro -> Login -> Cadastro -> LocalizacaoCadastro -> GerenciamentoDeReserva,
    // all on the outer stack and without any login.
    void signInMoves()
    {
        Window window;
        QVERIFY(window.open());
        ScreenStack *outer = window.outer();
        QCOMPARE(outer->count(), 1);
        auto *login1 = qobject_cast<Login *>(outer->top());
        QVERIFY(login1);
        typeText(field(login1, u"emailField"_s), u"primeiro@ulovant.com.br"_s);

        auto before = screensOn(outer);
        clickLink(login1, u"cadastroLink"_s);
        auto *cadastro1 = pushedOnto<Cadastro>(outer, before);
        QVERIFY(cadastro1);
        typeText(field(cadastro1, u"nomeField"_s), u"Ana"_s);

        before = screensOn(outer);
        clickLink(cadastro1, u"loginLink"_s);
        auto *login2 = pushedOnto<Login>(outer, before);
        QVERIFY(login2);
        QCOMPARE(field(login2, u"emailField"_s)->text(), QString());

        before = screensOn(outer);
        clickLink(login2, u"cadastroLink"_s);
        auto *cadastro2 = pushedOnto<Cadastro>(outer, before);
        QVERIFY(cadastro2);

        before = screensOn(outer);
        clickButton(cadastro2, u"cadastrarButton"_s);
        auto *localizacao = pushedOnto<LocalizacaoCadastro>(outer, before);
        QVERIFY(localizacao);

        // No login took place and no token is stored: the management screen opens all the same,
        // and has nothing to load with.
        before = screensOn(outer);
        QVERIFY(chooseMenuEntry(localizacao, u"Genrenciamento de Reservas"_s));
        auto *management = pushedOnto<GerenciamentoDeReserva>(outer, before);
        QVERIFY(management);
        QCOMPARE(locationField(management)->count(), 0);

        // The screens below kept what was typed into them.
        QCOMPARE(field(login1, u"emailField"_s)->text(), u"primeiro@ulovant.com.br"_s);
        QCOMPARE(field(cadastro1, u"nomeField"_s)->text(), u"Ana"_s);
    }

    // Every move among the administration screens, on the outer stack and on nested ones.
    void administrationMoves()
    {
        Window window;
        QVERIFY(window.open());
        ScreenStack *outer = window.outer();
        auto *login = qobject_cast<Login *>(outer->top());
        typeText(field(login, u"emailField"_s), QString::fromLatin1(DemoBackend::demoEmail));
        typeText(field(login, u"senhaField"_s), QString::fromLatin1(DemoBackend::demoPassword));

        // Login -> GerenciamentoDeReserva, once the login has succeeded.
        auto before = screensOn(outer);
        clickButton(login, u"loginButton"_s);
        QTRY_VERIFY(outer->count() == 2);
        auto *management1 = pushedOnto<GerenciamentoDeReserva>(outer, before);
        QVERIFY(management1);
        QVERIFY(chooseLocation(management1, 1));

        // GerenciamentoDeReserva -> LocalizacaoCadastro.
        before = screensOn(outer);
        QVERIFY(chooseMenuEntry(management1, u"Localizacao Cadastro"_s));
        auto *localizacao1 = pushedOnto<LocalizacaoCadastro>(outer, before);
        QVERIFY(localizacao1);
        typeText(field(localizacao1, u"nomeLocalizacaoField"_s), u"Pátio Central"_s);

        // LocalizacaoCadastro "Cadastrar" -> a new GerenciamentoDeReserva, loading afresh.
        before = screensOn(outer);
        clickButton(localizacao1, u"cadastrar"_s);
        auto *management2 = pushedOnto<GerenciamentoDeReserva>(outer, before);
        QVERIFY(management2);
        QTRY_VERIFY(locationField(management2)->count() > 0);
        QCOMPARE(locationField(management2)->currentIndex(), -1);

        // GerenciamentoDeReserva -> GerenciamentoDePremios, whose nested stack starts with the prize screen.
        before = screensOn(outer);
        QVERIFY(chooseMenuEntry(management2, u"Genreciamento de Premios"_s));
        auto *premios1 = pushedOnto<GerenciamentoDePremios>(outer, before);
        QVERIFY(premios1);
        ScreenStack *nested1 = premios1->frame()->stack();
        QCOMPARE(nested1->count(), 1);
        auto *home1 = qobject_cast<HomeGerenciamentoDePremios *>(nested1->top());
        QVERIFY(home1);
        QVERIFY(home1->isVisible());
        const QStringList prize{u"Caneca"_s, u"3"_s, u"R$ 20"_s, u"2030"_s, u"nao-e-endereco"_s};
        const QStringList prizeFields{u"nomeField"_s, u"quantidadeField"_s, u"valorField"_s, u"validadeField"_s, u"imagemField"_s};
        for (int i = 0; i < prize.size(); ++i)
            typeText(field(home1, prizeFields[i]), prize[i]);
        clickButton(home1, u"adicionarProduto"_s);
        QCOMPARE(home1->findChildren<PrizeCard *>().size(), 1);

        // The prize screen's menu opens its screens on the nested stack; the outer one stays as it was.
        const QList<QWidget *> outerBefore = screensOn(outer);
        before = screensOn(nested1);
        QVERIFY(chooseMenuEntry(home1, u"Genreciamento de reservas"_s));
        auto *management3 = pushedOnto<GerenciamentoDeReserva>(nested1, before);
        QVERIFY(management3);
        QCOMPARE(screensOn(outer), outerBefore);
        QVERIFY(chooseLocation(management3, 0));
        QCOMPARE(locationField(management1)->currentIndex(), 1);

        // The grid's dialog opened from the nested stack lies over the whole window.
        ListaDeVagas *lista = grid(management3);
        const QString tileBefore = lista->tileAccessibleName(0);
        const QRect cell = lista->tileRect(0);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), cell.top() + 40));
        EditarVagaDialog *dialog = window.dialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->window(), window.app.get());
        QCOMPARE(QRect(dialog->mapTo(window.app.get(), QPoint(0, 0)), dialog->size()), window.app->rect());
        QTest::mouseClick(dialog->findChild<QCheckBox *>(u"occupiedBox"_s), Qt::LeftButton);
        clickButton(dialog, u"salvarButton"_s);
        QTRY_VERIFY(!window.dialog());
        const QString tileEdited = lista->tileAccessibleName(0);
        QVERIFY(tileEdited != tileBefore);
        QCOMPARE(screensOn(outer), outerBefore);

        // GerenciamentoDeReserva on the nested stack -> LocalizacaoCadastro, on that stack too.
        before = screensOn(nested1);
        QVERIFY(chooseMenuEntry(management3, u"Localizacao Cadastro"_s));
        auto *localizacao2 = pushedOnto<LocalizacaoCadastro>(nested1, before);
        QVERIFY(localizacao2);

        // LocalizacaoCadastro -> a second GerenciamentoDePremios with a stack of its own, one level
        // deeper, whose prize screen starts empty.
        before = screensOn(nested1);
        QVERIFY(chooseMenuEntry(localizacao2, u"Genreciamento de Premios"_s));
        auto *premios2 = pushedOnto<GerenciamentoDePremios>(nested1, before);
        QVERIFY(premios2);
        ScreenStack *nested2 = premios2->frame()->stack();
        QVERIFY(nested2 != nested1);
        auto *home2 = qobject_cast<HomeGerenciamentoDePremios *>(nested2->top());
        QVERIFY(home2);
        QVERIFY(home2->findChildren<PrizeCard *>().isEmpty());
        QCOMPARE(home2->findChild<QLabel *>(u"contador"_s)->text(), u"Você possui 0 prêmios adicionados"_s);

        // Prize screen -> LocalizacaoCadastro -> GerenciamentoDeReserva, on the deeper stack.
        before = screensOn(nested2);
        QVERIFY(chooseMenuEntry(home2, u"Localizacao Cadastro"_s));
        auto *localizacao3 = pushedOnto<LocalizacaoCadastro>(nested2, before);
        QVERIFY(localizacao3);
        QCOMPARE(field(localizacao3, u"nomeLocalizacaoField"_s)->text(), QString());

        before = screensOn(nested2);
        QVERIFY(chooseMenuEntry(localizacao3, u"Genrenciamento de Reservas"_s));
        auto *management4 = pushedOnto<GerenciamentoDeReserva>(nested2, before);
        QVERIFY(management4);
        QTRY_VERIFY(locationField(management4)->count() > 0);
        QCOMPARE(locationField(management4)->currentIndex(), -1);
        QCOMPARE(nested1->top(), premios2);
        QCOMPARE(screensOn(outer), outerBefore);

        // Every screen below kept its state.
        QCOMPARE(locationField(management1)->currentIndex(), 1);
        QCOMPARE(field(localizacao1, u"nomeLocalizacaoField"_s)->text(), u"Pátio Central"_s);
        QCOMPARE(home1->findChildren<PrizeCard *>().size(), 1);
        QCOMPARE(home1->findChild<QLabel *>(u"contador"_s)->text(), u"Você possui 1 prêmios adicionados"_s);
        QCOMPARE(locationField(management3)->currentIndex(), 0);
        QCOMPARE(grid(management3)->tileAccessibleName(0), tileEdited);
        QVERIFY(!management3->isVisible());
        QVERIFY(management4->isVisible());
        // Only the loads of the four management screens and the login reached the backend.
        QCOMPARE(window.backend.requestCount(DemoEndpoint::ParkingSpaceUpdate), 0);
    }
};

QTEST_MAIN(TestScreenMap)
#include "test_screen_map.moc"

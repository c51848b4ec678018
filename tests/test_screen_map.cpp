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
#include "widgets/message_bar.h"
#include "widgets/prize_card.h"
#include "widgets/screen_stack.h"
#include "widgets/side_menu.h"

#include "support/accessibility_events.h"
#include "support/lookup.h"
#include "support/management_screen.h"
#include "support/screen_controls.h"
#include "support/side_menu_use.h"
#include "support/typing.h"
#include "support/ui_client.h"

#include "demo_backend.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using backend_sim::DemoBackend;
using backend_sim::DemoEndpoint;

namespace {

// The window against the demo backend, with an empty token store: nothing is signed in.
struct Window : BasicUiClient<DemoBackend> {
    std::unique_ptr<MyApp> app;

    bool open()
    {
        app = BasicUiClient::open();
        return app != nullptr;
    }

    ScreenStack *outer() const { return app->frame()->stack(); }
    EditarVagaDialog *dialog() const { return editDialog(app.get()); }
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

// What a screen reader does: it acts through the accessible interfaces only.
namespace screen_reader {

QAccessibleInterface *of(QObject *control)
{
    return requireAccessible(control);
}

// False, the test failed, when the control, or an action interface of it, is missing.
bool act(QAccessibleInterface *control, const QString &action)
{
    QAccessibleActionInterface *actions = requireActions(control);
    if (!actions)
        return false;
    actions->doAction(action);
    return true;
}

bool press(QWidget *control)
{
    return act(of(control), QAccessibleActionInterface::pressAction());
}

void setText(QWidget *control, const QString &text)
{
    if (QAccessibleInterface *element = of(control))
        element->setText(QAccessible::Value, text);
}

// The entry of the drop-down that shows that text, as the drop-down's child.
QAccessibleInterface *entry(QWidget *dropDown, const QString &text)
{
    QAccessibleInterface *list = of(dropDown);
    if (!list)
        return nullptr;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->text(QAccessible::Name) == text)
            return list->child(i);
    }
    return lookup::fail("no entry \"" + text.toUtf8() + "\" among the accessible children of "
                            + lookup::describe(dropDown),
                        __FILE__, __LINE__);
}

// Presses the menu button of the screen's title bar, then the menu entry with that label.
bool chooseMenuEntry(AdminScreen *screen, const QString &label)
{
    if (!press(menuButton(screen)) || !waitForOpenMenu(screen))
        return false;
    QPushButton *entry = sideMenuEntry(screen, label);
    return entry && press(entry);
}

// One element of the tree: its role and its name.
using Element = std::pair<QAccessible::Role, QString>;

// The first child from that position on that a screen reader sees: valid and not invisible.
QAccessibleInterface *shownChild(QAccessibleInterface *parent, int from)
{
    for (int i = from; i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (child && child->isValid() && !child->state().invisible)
            return child;
    }
    return nullptr;
}

// Every element below the window, walked as Qt's UI Automation bridge lets a screen reader walk
// it: to the first child, then from sibling to sibling through the parent's indexOfChild.
QList<Element> tree(QWidget *window)
{
    QList<Element> elements;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *element, int depth) {
        elements.append({element->role(), element->text(QAccessible::Name)});
        if (depth > 40 || elements.size() > 5000)
            return;
        for (QAccessibleInterface *child = shownChild(element, 0); child && elements.size() <= 5000;) {
            walk(child, depth + 1);
            QAccessibleInterface *parent = child->parent();
            child = parent ? shownChild(parent, parent->indexOfChild(child) + 1) : nullptr;
        }
    };
    walk(of(window), 0);
    return elements;
}

} // namespace screen_reader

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
        QLineEdit *email1 = field(login1, u"emailField"_s);
        STOP_IF_FAILED();
        typeText(email1, u"primeiro@ulovant.com.br"_s);

        auto before = screensOn(outer);
        clickLink(login1, u"cadastroLink"_s);
        auto *cadastro1 = pushedOnto<Cadastro>(outer, before);
        QVERIFY(cadastro1);
        QLineEdit *nome1 = field(cadastro1, u"nomeField"_s);
        STOP_IF_FAILED();
        typeText(nome1, u"Ana"_s);

        before = screensOn(outer);
        clickLink(cadastro1, u"loginLink"_s);
        auto *login2 = pushedOnto<Login>(outer, before);
        QVERIFY(login2);
        const QLineEdit *email2 = field(login2, u"emailField"_s);
        STOP_IF_FAILED();
        QCOMPARE(email2->text(), QString());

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
        const QComboBox *locations = locationField(management);
        STOP_IF_FAILED();
        QCOMPARE(locations->count(), 0);

        // The screens below kept what was typed into them.
        QCOMPARE(email1->text(), u"primeiro@ulovant.com.br"_s);
        QCOMPARE(nome1->text(), u"Ana"_s);
    }

    // Every move among the administration screens, on the outer stack and on nested ones.
    void administrationMoves()
    {
        Window window;
        QVERIFY(window.open());
        ScreenStack *outer = window.outer();
        auto *login = qobject_cast<Login *>(outer->top());
        QVERIFY(login);
        QLineEdit *email = field(login, u"emailField"_s);
        QLineEdit *senha = field(login, u"senhaField"_s);
        STOP_IF_FAILED();
        typeText(email, QString::fromLatin1(DemoBackend::demoEmail));
        typeText(senha, QString::fromLatin1(DemoBackend::demoPassword));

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
        QLineEdit *nomeLocalizacao1 = field(localizacao1, u"nomeLocalizacaoField"_s);
        STOP_IF_FAILED();
        typeText(nomeLocalizacao1, u"Pátio Central"_s);

        // LocalizacaoCadastro "Cadastrar" -> a new GerenciamentoDeReserva, loading afresh.
        before = screensOn(outer);
        clickButton(localizacao1, u"cadastrar"_s);
        auto *management2 = pushedOnto<GerenciamentoDeReserva>(outer, before);
        QVERIFY(management2);
        const QComboBox *locations2 = locationField(management2);
        STOP_IF_FAILED();
        QTRY_VERIFY(locations2->count() > 0);
        QCOMPARE(locations2->currentIndex(), -1);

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
        const QStringList prizeFields{u"nomeField"_s, u"quantidadeField"_s, u"valorField"_s, u"validadeField"_s,
                                      u"imagemField"_s};
        for (int i = 0; i < prize.size(); ++i) {
            QLineEdit *input = field(home1, prizeFields[i]);
            STOP_IF_FAILED();
            typeText(input, prize[i]);
        }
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
        const QComboBox *locations1 = locationField(management1);
        STOP_IF_FAILED();
        QCOMPARE(locations1->currentIndex(), 1);

        // The grid's dialog opened from the nested stack lies over the whole window.
        ListaDeVagas *lista = grid(management3);
        STOP_IF_FAILED();
        const QString tileBefore = lista->tileAccessibleName(0);
        const QRect cell = lista->tileRect(0);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), cell.top() + 40));
        EditarVagaDialog *dialog = window.dialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->window(), window.app.get());
        QCOMPARE(QRect(dialog->mapTo(window.app.get(), QPoint(0, 0)), dialog->size()), window.app->rect());
        auto *occupied = requireChild<QCheckBox>(dialog, u"occupiedBox"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(occupied, Qt::LeftButton);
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
        const QLabel *contador2 = requireChild<QLabel>(home2, u"contador"_s);
        STOP_IF_FAILED();
        QCOMPARE(contador2->text(), u"Você possui 0 prêmios adicionados"_s);

        // Prize screen -> LocalizacaoCadastro -> GerenciamentoDeReserva, on the deeper stack.
        before = screensOn(nested2);
        QVERIFY(chooseMenuEntry(home2, u"Localizacao Cadastro"_s));
        auto *localizacao3 = pushedOnto<LocalizacaoCadastro>(nested2, before);
        QVERIFY(localizacao3);
        const QLineEdit *nomeLocalizacao3 = field(localizacao3, u"nomeLocalizacaoField"_s);
        STOP_IF_FAILED();
        QCOMPARE(nomeLocalizacao3->text(), QString());

        before = screensOn(nested2);
        QVERIFY(chooseMenuEntry(localizacao3, u"Genrenciamento de Reservas"_s));
        auto *management4 = pushedOnto<GerenciamentoDeReserva>(nested2, before);
        QVERIFY(management4);
        const QComboBox *locations4 = locationField(management4);
        STOP_IF_FAILED();
        QTRY_VERIFY(locations4->count() > 0);
        QCOMPARE(locations4->currentIndex(), -1);
        QCOMPARE(nested1->top(), premios2);
        QCOMPARE(screensOn(outer), outerBefore);

        // Every screen below kept its state.
        const QLabel *contador1 = requireChild<QLabel>(home1, u"contador"_s);
        const QComboBox *locations3 = locationField(management3);
        STOP_IF_FAILED();
        QCOMPARE(locations1->currentIndex(), 1);
        QCOMPARE(nomeLocalizacao1->text(), u"Pátio Central"_s);
        QCOMPARE(home1->findChildren<PrizeCard *>().size(), 1);
        QCOMPARE(contador1->text(), u"Você possui 1 prêmios adicionados"_s);
        QCOMPARE(locations3->currentIndex(), 0);
        QCOMPARE(lista->tileAccessibleName(0), tileEdited);
        QVERIFY(!management3->isVisible());
        QVERIFY(management4->isVisible());
        // Only the loads of the four management screens and the login reached the backend.
        QCOMPARE(window.backend.requestCount(DemoEndpoint::ParkingSpaceUpdate), 0);
    }

    // A screen reader that walks the tree from the window, as one does through UI Automation
    // (tests/windows/walk-uia-tree does it under Wine), finds the controls with their roles: the
    // login's fields and button, the drop-down, the tiles by name, the edit dialog's controls.
    // Qt 6.4 gives UI Automation an editable text as Edit, and the other roles by their own names.
    void aScreenReaderWalkingTheTreeFindsEveryControl()
    {
        namespace sr = screen_reader;
        using sr::Element;
        Window window;
        QVERIFY(window.open());
        const QList<Element> login = sr::tree(window.app.get());
        for (const Element &control :
             {Element{QAccessible::EditableText, u"E-mail"_s}, Element{QAccessible::EditableText, u"Senha"_s},
              Element{QAccessible::Button, u"Login"_s}})
            QVERIFY2(login.contains(control), qPrintable(control.second));

        auto *screen = qobject_cast<Login *>(window.outer()->top());
        QVERIFY(screen);
        QLineEdit *email = field(screen, u"emailField"_s);
        QLineEdit *senha = field(screen, u"senhaField"_s);
        STOP_IF_FAILED();
        email->setText(QString::fromLatin1(DemoBackend::demoEmail));
        senha->setText(QString::fromLatin1(DemoBackend::demoPassword));
        clickButton(screen, u"loginButton"_s);
        QTRY_VERIFY(qobject_cast<GerenciamentoDeReserva *>(window.outer()->top()));
        auto *management = qobject_cast<GerenciamentoDeReserva *>(window.outer()->top());
        QVERIFY(chooseLocation(management, 0));
        const QList<Element> chosen = sr::tree(window.app.get());
        QVERIFY(chosen.contains(Element{QAccessible::ComboBox, u"Localização"_s}));
        ListaDeVagas *lista = grid(management);
        STOP_IF_FAILED();
        const QString firstTile = lista->tileAccessibleName(0);
        QVERIFY(firstTile.startsWith(u"A1, "_s));
        // Once: each sibling leads on to the next one.
        QCOMPARE(chosen.count(Element{QAccessible::Button, firstTile}), 1);
        QVERIFY(!chosen.contains(Element{QAccessible::Button, u"Salvar"_s}));

        lista->openTile(0);
        QVERIFY(window.dialog());
        const QList<Element> dialog = sr::tree(window.app.get());
        for (const Element &control :
             {Element{QAccessible::ComboBox, u"Tipo da vaga"_s}, Element{QAccessible::EditableText, u"Andar"_s},
              Element{QAccessible::CheckBox, u"Ocupada"_s}, Element{QAccessible::Button, u"Cancelar"_s},
              Element{QAccessible::Button, u"Salvar"_s}})
            QVERIFY2(dialog.contains(control), qPrintable(control.second));
    }

    // The same work as a user with mouse and keyboard does, done by a screen reader through the
    // accessible interfaces alone: every control has the same effect.
    void aScreenReaderDoesTheWholeWork()
    {
        namespace sr = screen_reader;
        Window window;
        QVERIFY(window.open());
        QApplication::setActiveWindow(window.app.get());
        ScreenStack *outer = window.outer();
        // What the screen reader is told along the way; every message the bar shows is announced.
        AccessibilityEvents told;
        QSignalSpy barShown(window.app->frame()->messageBar(), &MessageBar::shown);
        const auto shownSoFar = [&barShown] {
            QStringList texts;
            for (const QList<QVariant> &arguments : std::as_const(barShown))
                texts << arguments.at(0).toString();
            return texts;
        };

        // The login screen: its link line, then the account form's link back to a new login.
        auto *login1 = qobject_cast<Login *>(outer->top());
        auto before = screensOn(outer);
        QVERIFY(sr::press(requireChild<LinkLine>(login1, u"cadastroLink"_s)));
        QTRY_VERIFY(pushedOnto<Cadastro>(outer, before));
        auto *cadastro = qobject_cast<Cadastro *>(outer->top());
        QLineEdit *nome = field(cadastro, u"nomeField"_s);
        STOP_IF_FAILED();
        sr::setText(nome, u"Ana"_s);
        QCOMPARE(nome->text(), u"Ana"_s);
        before = screensOn(outer);
        QVERIFY(sr::press(requireChild<LinkLine>(cadastro, u"loginLink"_s)));
        QTRY_VERIFY(pushedOnto<Login>(outer, before));
        auto *login = qobject_cast<Login *>(outer->top());

        // A refused login is heard, word for word as the bar shows it.
        QLineEdit *senha = field(login, u"senhaField"_s);
        STOP_IF_FAILED();
        sr::setText(field(login, u"emailField"_s), QString::fromLatin1(DemoBackend::demoEmail));
        sr::setText(senha, u"senha errada"_s);
        QVERIFY(sr::press(requireChild<QPushButton>(login, u"loginButton"_s)));
        QTRY_COMPARE(barShown.count(), 1);
        QVERIFY(shownSoFar().constFirst().startsWith(u"Erro no login: "_s));
        QCOMPARE(told.valueChangesOf("MessageBar"), shownSoFar());

        // The eye shows the password and hides it again; the login signs in.
        sr::setText(senha, QString::fromLatin1(DemoBackend::demoPassword));
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        QVERIFY(sr::press(requireChild<QToolButton>(login, u"eyeButton"_s)));
        QTRY_COMPARE(senha->echoMode(), QLineEdit::Normal);
        before = screensOn(outer);
        QVERIFY(sr::press(requireChild<QPushButton>(login, u"loginButton"_s)));
        QTRY_VERIFY(pushedOnto<GerenciamentoDeReserva>(outer, before));
        auto *management = qobject_cast<GerenciamentoDeReserva *>(outer->top());

        // Choosing a location in any of the ways a screen reader has loads it, also when it is the
        // location already chosen.
        QComboBox *locations = locationField(management);
        ListaDeVagas *lista = grid(management);
        STOP_IF_FAILED();
        QTRY_VERIFY(locations->count() > 1);
        const QString first = locations->itemText(0), second = locations->itemText(1);
        struct Choice {
            QString location;
            std::function<bool()> choose;
        };
        const QList<Choice> choices{
            {second, [&] { return sr::act(sr::entry(locations, second), QAccessibleActionInterface::pressAction()); }},
            {second,
             [&] {
                 sr::setText(locations, second);
                 return true;
             }},
            {first, [&] { return sr::act(sr::entry(locations, first), QAccessibleActionInterface::toggleAction()); }},
            {first, [&] { return sr::act(sr::entry(locations, first), QAccessibleActionInterface::toggleAction()); }},
        };
        for (const Choice &choice : choices) {
            const int loads = window.backend.requestCount(DemoEndpoint::LocationList);
            QVERIFY(choice.choose());
            QCOMPARE(locations->currentText(), choice.location);
            const QAccessibleInterface *dropDown = sr::of(locations);
            STOP_IF_FAILED();
            QCOMPARE(dropDown->text(QAccessible::Value), choice.location);
            QTRY_COMPARE(window.backend.requestCount(DemoEndpoint::LocationList), loads + 1);
            QTRY_VERIFY(lista->isVisible());
        }

        // Tab from the drop-down into the grid: the first tile is the focused element, and is
        // told so by its name.
        locations->setFocus(Qt::TabFocusReason);
        QTest::keyClick(locations, Qt::Key_Tab);
        QVERIFY(lista->hasFocus());
        QTRY_COMPARE(told.focusNames().constLast(), lista->tileAccessibleName(0));
        QAccessibleInterface *windowElement = sr::of(window.app.get());
        STOP_IF_FAILED();
        const QAccessibleInterface *focused = windowElement->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->text(QAccessible::Name), lista->tileAccessibleName(0));

        // A tile's press opens its dialog; behind it nothing can be pressed, chosen or opened.
        QAccessibleInterface *tiles = sr::of(lista);
        STOP_IF_FAILED();
        QAccessibleInterface *tile = tiles->child(0);
        QVERIFY(tile);
        const QString tileBefore = tile->text(QAccessible::Name);
        QVERIFY(sr::act(tile, QAccessibleActionInterface::pressAction()));
        EditarVagaDialog *dialog = window.dialog();
        QVERIFY(dialog);
        auto *salvarAlteracoes = requireChild<QPushButton>(management, u"salvarAlteracoesButton"_s);
        QToolButton *button = menuButton(management);
        STOP_IF_FAILED();
        const int loads = window.backend.requestCount(DemoEndpoint::LocationList);
        QVERIFY(sr::press(salvarAlteracoes));
        QVERIFY(sr::press(button));
        QVERIFY(sr::act(sr::entry(locations, second), QAccessibleActionInterface::pressAction()));
        QVERIFY(sr::act(sr::of(locations), QAccessibleActionInterface::showMenuAction()));
        QVERIFY(sr::act(tile, QAccessibleActionInterface::pressAction()));
        QVERIFY(!salvarAlteracoes->isDown());
        QVERIFY(!button->isDown());
        QCOMPARE(locations->currentText(), first);
        QVERIFY(!locations->view()->isVisible());
        QVERIFY(lista->isVisible());
        QCOMPARE(window.app->findChildren<EditarVagaDialog *>().size(), 1);
        QCOMPARE(window.backend.requestCount(DemoEndpoint::LocationList), loads);

        // In the dialog: a type, a floor and the occupancy, then "Salvar".
        const QString type = u"Combustion"_s;
        auto *typeField = requireChild<QComboBox>(dialog, u"typeField"_s);
        auto *occupied = requireChild<QCheckBox>(dialog, u"occupiedBox"_s);
        STOP_IF_FAILED();
        QVERIFY(sr::act(sr::entry(typeField, type), QAccessibleActionInterface::pressAction()));
        QCOMPARE(typeField->currentText(), type);
        sr::setText(requireChild<QLineEdit>(dialog, u"floorField"_s), u"-3"_s);
        const bool wasOccupied = occupied->isChecked();
        QVERIFY(sr::act(sr::of(occupied), QAccessibleActionInterface::toggleAction()));
        QCOMPARE(occupied->isChecked(), !wasOccupied);
        QVERIFY(sr::press(requireChild<QPushButton>(dialog, u"salvarButton"_s)));
        QTRY_VERIFY(!window.dialog());
        QVERIFY(tiles->child(0)->text(QAccessible::Name) != tileBefore);

        // "Salvar Alterações" sends what the dialog handed on, and nothing else was sent before.
        QCOMPARE(window.backend.requestCount(DemoEndpoint::ParkingSpaceUpdate), 0);
        QVERIFY(sr::press(salvarAlteracoes));
        QTRY_COMPARE_WITH_TIMEOUT(window.app->frame()->messageBar()->currentText(), u"Alterações salvas com sucesso!"_s,
                                  MessageBar::displayMs * 3);
        QCOMPARE(told.valueChangesOf("MessageBar"), shownSoFar());
        std::vector<backend_sim::ReceivedRequest> updates;
        for (const auto &request : window.backend.requests()) {
            if (request.method == "PATCH")
                updates.push_back(request);
        }
        QCOMPARE(updates.size(), size_t(1));
        const auto body = nlohmann::json::parse(updates[0].body);
        QCOMPARE(body["floor"].get<int>(), -3);
        QCOMPARE(body["parkingSpaceType"].get<int>(), 1);
        QCOMPARE(body["isOccupied"].get<bool>(), !wasOccupied);

        // The menu button is heard collapsed, then expanded once pressed, with the focus on the
        // first entry; Tab stays in the menu; Esc closes it and the focus is back on the button.
        QAccessibleInterface *menuItem = sr::of(menuButton(management));
        STOP_IF_FAILED();
        QVERIFY(menuItem->state().expandable && !menuItem->state().expanded);
        QVERIFY(sr::press(menuButton(management)));
        QVERIFY(waitForOpenMenu(management));
        QVERIFY(menuItem->state().expanded);
        const QList<QPushButton *> menuEntries = management->sideMenu()->entries();
        QCOMPARE(QApplication::focusWidget(), menuEntries.first());
        QCOMPARE(told.focusNames().constLast(), menuEntries.first()->text());
        for (int tab = 0; tab < 3; ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(menuEntries.contains(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), menuButton(management));
        QVERIFY(!menuItem->state().expanded);
        QTRY_VERIFY(!management->sideMenu()->isVisible());

        // The prize screen: fields, "Adicionar Produto", a card's delete button, "Limpar tudo".
        before = screensOn(outer);
        QVERIFY(sr::chooseMenuEntry(management, u"Genreciamento de Premios"_s));
        QTRY_VERIFY(pushedOnto<GerenciamentoDePremios>(outer, before));
        auto *premios = qobject_cast<GerenciamentoDePremios *>(outer->top());
        QVERIFY(premios);
        QWidget *home = premios->frame()->stack()->top();
        const QStringList prizeFields{u"nomeField"_s, u"quantidadeField"_s, u"valorField"_s, u"validadeField"_s,
                                      u"imagemField"_s};
        for (int round = 0; round < 2; ++round) {
            for (const QString &name : prizeFields)
                sr::setText(field(home, name), u"x"_s);
            QVERIFY(sr::press(requireChild<QPushButton>(home, u"adicionarProduto"_s)));
            QTRY_COMPARE(home->findChildren<PrizeCard *>().size(), round + 1);
        }
        QVERIFY(sr::press(requireChild<QToolButton>(requireChild<PrizeCard>(home), u"excluirProduto"_s)));
        QTRY_COMPARE(home->findChildren<PrizeCard *>().size(), 1);
        sr::setText(field(home, u"nomeField"_s), u"y"_s);
        QVERIFY(sr::press(requireChild<QPushButton>(home, u"limparTudo"_s)));
        QTRY_COMPARE(home->findChildren<PrizeCard *>().size(), 0);
        const QLineEdit *nome2 = field(home, u"nomeField"_s);
        STOP_IF_FAILED();
        QCOMPARE(nome2->text(), QString());

        // The location form and its "Cadastrar", from the prize screen's menu.
        ScreenStack *nested = premios->frame()->stack();
        before = screensOn(nested);
        QVERIFY(sr::chooseMenuEntry(qobject_cast<AdminScreen *>(home), u"Localizacao Cadastro"_s));
        QTRY_VERIFY(pushedOnto<LocalizacaoCadastro>(nested, before));
        auto *localizacao = qobject_cast<LocalizacaoCadastro *>(nested->top());
        before = screensOn(nested);
        QVERIFY(sr::press(requireChild<QPushButton>(localizacao, u"cadastrar"_s)));
        QTRY_VERIFY(pushedOnto<GerenciamentoDeReserva>(nested, before));
    }
};

QTEST_MAIN(TestScreenMap)
#include "test_screen_map.moc"

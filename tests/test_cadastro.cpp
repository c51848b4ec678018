/*
 * Drives the login and cadastro screens inside the running app and checks what a user meets there:
 * links that stack new screens, boxes that take free text, the Tab order and the look of the
 * panel. Each test opens its own app from a UiClient and reaches Cadastro by the link on the first
 * Login, so no state passes between tests. The client is declared before the app and therefore
 * outlives it. Widgets are found by object name, so renaming one in a screen breaks these tests.
 */
#include "pages/cadastro.h"
#include "pages/login.h"
#include "widgets/CaixaDeTextoCadastro.h"
#include "widgets/link_line.h"

#include "support/lookup.h"
#include "support/screen_controls.h"
#include "support/ui_client.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCadastro : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests and points the standard paths at test folders, so that a
    // run leaves the user's own files alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Login -> Cadastro -> Login: each link line opens a new instance on the same stack, with
    // empty fields, and every screen below keeps what was typed into it.
    void linkLinesOpenNewScreensAndKeepTheOnesBelow()
    {
        UiClient client;
        auto app = client.open();
        QVERIFY(app);
        AppFrame *frame = app->frame();
        auto *firstLogin = topScreen<Login>(frame);
        QVERIFY(firstLogin);
        QLineEdit *firstEmail = field(firstLogin, u"emailField"_s);
        QLineEdit *firstSenha = field(firstLogin, u"senhaField"_s);
        // field() hands back a pointer and cannot end the test itself, so this check has to stand
        // before the first use of the two boxes.
        STOP_IF_FAILED();
        QTest::keyClicks(firstEmail, u"primeiro@ulovant.com.br"_s);
        QTest::keyClicks(firstSenha, u"segredo"_s);

        clickLink(firstLogin, u"cadastroLink"_s);
        auto *cadastro = topScreen<Cadastro>(frame);
        QVERIFY(cadastro);
        QCOMPARE(frame->stack()->count(), 2);
        QVERIFY(cadastro->isVisible());
        // The login screen is hidden, not destroyed: firstEmail and firstSenha stay valid and are
        // read again once more screens lie on top.
        QVERIFY(!firstLogin->isVisible());
        for (auto *box : cadastro->findChildren<QLineEdit *>())
            QCOMPARE(box->text(), QString());
        QLineEdit *nome = field(cadastro, u"nomeField"_s);
        QLineEdit *senha = field(cadastro, u"senhaField"_s);
        QLineEdit *confirmarSenha = field(cadastro, u"confirmarSenhaField"_s);
        STOP_IF_FAILED();
        // The three texts differ, so one that ended up in another box would show in the
        // comparisons further down.
        QTest::keyClicks(nome, u"Ana"_s);
        QTest::keyClicks(senha, u"abc"_s);
        QTest::keyClicks(confirmarSenha, u"xyz"_s);

        clickLink(cadastro, u"loginLink"_s);
        auto *secondLogin = topScreen<Login>(frame);
        QVERIFY(secondLogin);
        // The link must push a new Login and not go back to the first; the stack therefore grows
        // from 2 to 3.
        QVERIFY(secondLogin != firstLogin);
        QCOMPARE(frame->stack()->count(), 3);
        const QLineEdit *secondEmail = field(secondLogin, u"emailField"_s);
        const QLineEdit *secondSenha = field(secondLogin, u"senhaField"_s);
        STOP_IF_FAILED();
        QCOMPARE(secondEmail->text(), QString());
        QCOMPARE(secondSenha->text(), QString());

        // These boxes belong to screens that are now covered; reading them through the old
        // pointers shows that both the screens and their text survived.
        QCOMPARE(nome->text(), u"Ana"_s);
        QCOMPARE(senha->text(), u"abc"_s);
        QCOMPARE(confirmarSenha->text(), u"xyz"_s);
        QCOMPARE(firstEmail->text(), u"primeiro@ulovant.com.br"_s);
        QCOMPARE(firstSenha->text(), u"segredo"_s);

        // And on again from the second login screen.
        clickLink(secondLogin, u"cadastroLink"_s);
        auto *secondCadastro = topScreen<Cadastro>(frame);
        QVERIFY(secondCadastro && secondCadastro != cadastro);
        const QLineEdit *secondNome = field(secondCadastro, u"nomeField"_s);
        STOP_IF_FAILED();
        QCOMPARE(secondNome->text(), QString());
        QCOMPARE(frame->stack()->count(), 4);
        // Moving between the screens, even with filled boxes, sends nothing to the backend.
        QVERIFY(client.backend.requests().empty());
    }

    void boxes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("obscured");
        // Width of the frame around the box, in pixels; the height is 50 in every row.
        QTest::addColumn<int>("width");
        QTest::newRow("nome") << u"nomeField"_s << u"Nome"_s << false << 150;
        QTest::newRow("sobrenome") << u"sobrenomeField"_s << u"Sobrenome"_s << false << 150;
        QTest::newRow("id") << u"idGestorField"_s << u"ID/Gestor"_s << false << 315;
        QTest::newRow("e-mail") << u"emailField"_s << u"E-mail"_s << false << 315;
        QTest::newRow("senha") << u"senhaField"_s << u"Senha"_s << true << 315;
        QTest::newRow("confirmar") << u"confirmarSenhaField"_s << u"Confirmar Senha"_s << true << 315;
    }

    void boxes()
    {
        // This local name hides the helper function field(), which is why the call below is
        // written ::field.
        QFETCH(QString, field);
        QFETCH(QString, hint);
        QFETCH(bool, obscured);
        QFETCH(int, width);
        UiClient client;
        auto app = client.open();
        QVERIFY(app);
        clickLink(topScreen<Login>(app->frame()), u"cadastroLink"_s);
        auto *cadastro = topScreen<Cadastro>(app->frame());
        QLineEdit *box = ::field(cadastro, field);
        QVERIFY(box);
        QCOMPARE(box->placeholderText(), hint);
        QCOMPARE(box->echoMode(), obscured ? QLineEdit::Password : QLineEdit::Normal);
        // The size belongs to the frame and not to the line edit inside it; the cast gives null if
        // the direct parent is of another class.
        auto *frame = qobject_cast<CaixaDeTextoCadastro *>(box->parentWidget());
        QVERIFY(frame);
        QCOMPARE(frame->size(), QSize(width, 50));
        // Free text: no limit, no filter; what is typed is what the box holds.
        const QString typed = u"não é e-mail, 1234 !?"_s.repeated(20);
        box->setFocus();
        QTest::keyClicks(box, u"x@y"_s);
        // insert() honours a length limit and a validator, unlike setText(), so either would leave
        // a different text. It adds at the cursor, behind the "x@y" that came in as key presses.
        box->insert(typed);
        QCOMPARE(box->text(), u"x@y"_s + typed);
    }

    // Tab walks each form in the order it reads.
    void keyboardFocusFollowsTheForm_data()
    {
        QTest::addColumn<bool>("onCadastro");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("login") << false
                               << QStringList{u"emailField"_s, u"senhaField"_s, u"eyeButton"_s, u"loginButton"_s,
                                              u"cadastroLink"_s};
        QTest::newRow("cadastro") << true
                                  << QStringList{u"nomeField"_s,       u"sobrenomeField"_s, u"idGestorField"_s,
                                                 u"emailField"_s,      u"senhaField"_s,     u"confirmarSenhaField"_s,
                                                 u"cadastrarButton"_s, u"loginLink"_s};
    }

    // Only the first widget is given focus directly; the rest must be reached by Tab. The cadastro
    // row with its eight names takes seven presses.
    void keyboardFocusFollowsTheForm()
    {
        QFETCH(bool, onCadastro);
        QFETCH(QStringList, order);
        UiClient client;
        auto app = client.open();
        QVERIFY(app);
        if (onCadastro)
            clickLink(topScreen<Login>(app->frame()), u"cadastroLink"_s);
        QWidget *screen = app->frame()->stack()->top();
        app->activateWindow();
        // Without an active window focusWidget() can be null, and the walk below dereferences it.
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        auto *first = requireChild<QWidget>(screen, order.first());
        STOP_IF_FAILED();
        first->setFocus(Qt::TabFocusReason);
        QStringList walked{QApplication::focusWidget()->objectName()};
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The key goes to whichever widget has focus now, so each press goes on from where the
            // last one led. A wrong step is recorded, and the comparison at the end shows the
            // whole path.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, order);
    }

    void panelAsDescribed()
    {
        UiClient client;
        auto app = client.open();
        QVERIFY(app);
        clickLink(topScreen<Login>(app->frame()), u"cadastroLink"_s);
        auto *cadastro = topScreen<Cadastro>(app->frame());
        auto *panel = requireChild<QWidget>(cadastro, u"cadastroPanel"_s);
        auto *heading = requireChild<QLabel>(cadastro, u"cadastroHeading"_s);
        auto *button = requireChild<QPushButton>(cadastro, u"cadastrarButton"_s);
        auto *loginLink = requireChild<LinkLine>(cadastro, u"loginLink"_s);
        // All four lookups are checked at once, before any of the pointers is used.
        STOP_IF_FAILED();
        QCOMPARE(panel->size(), QSize(350, 500));
        // Centred in the window.
        QCOMPARE(panel->geometry().center(), cadastro->rect().center());
        QCOMPARE(heading->text(), u"Criar acesso"_s);
        QCOMPARE(button->text(), u"Cadastrar"_s);
        QCOMPARE(button->size(), QSize(315, 40));
        QVERIFY(button->isEnabled());
        QCOMPARE(loginLink->text(), u"Já Possui uma conta? Entre"_s);
        // The frame is the brand teal, 2 pixels wide, along the panel's edges.
        const QImage picture = panel->grab().toImage();
        // Row 250 is halfway down the 500 pixel panel, well away from the corners; columns 0 and 1
        // are the two pixels of the left edge.
        QCOMPARE(picture.pixelColor(0, 250), QColor::fromRgb(0x8DCBC8));
        QCOMPARE(picture.pixelColor(1, 250), QColor::fromRgb(0x8DCBC8));
        // Column 349 is the last of 350 when the picture has one pixel per logical pixel. A
        // rounded corner would leave this pixel in another colour.
        QCOMPARE(picture.pixelColor(349, 0), QColor::fromRgb(0x8DCBC8)); // square corner
    }
};

// Widgets need a QApplication, which this main creates; the guiless variant would not do.
QTEST_MAIN(TestCadastro)
#include "test_cadastro.moc"

#include "app.h"
#include "pages/cadastro.h"
#include "pages/gerencimentoDePremios.h"
#include "pages/localizacao.h"
#include "pages/login.h"
#include "widgets/app_frame.h"
#include "widgets/editar_vaga_dialog.h"
#include "widgets/screen_stack.h"

#include "support/lookup.h"
#include "support/ui_client.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Longer than the 32,767 characters at which a line edit stops by default.
QString longText(QChar letter)
{
    return QString(40000, letter) + u"fim"_s;
}

enum class Way { Paste, ScreenReader };

// Puts text into the field the way a user would: pasted with the keyboard over what it holds,
// or set by a screen reader through the field's accessible interface.
void enter(QLineEdit *field, const QString &text, Way way)
{
    if (way == Way::Paste) {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        if (QAccessibleInterface *element = requireAccessible(field))
            element->setText(QAccessible::Value, text);
    }
}

// The screen (or dialog) to look at, opened in the window on top of the login screen.
using Opener = std::function<QWidget *(MyApp &)>;

QWidget *pushed(MyApp &app, QWidget *screen)
{
    app.frame()->push(screen);
    return screen;
}

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Way)

class TestTextFields : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every text field of every screen keeps a text of any length, however it comes in.
    void everyFieldTakesTextOfAnyLength_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<int>("fields");
        QTest::addColumn<Way>("way");

        const QList<std::tuple<const char *, Opener, int>> screens{
            {"login", [](MyApp &app) { return app.frame()->stack()->top(); }, 2},
            {"cadastro", [](MyApp &app) { return pushed(app, new Cadastro); }, 6},
            {"localizacao", [](MyApp &app) { return pushed(app, new LocalizacaoCadastro); }, 6},
            {"premios",
             [](MyApp &app) {
                 auto *page = new GerenciamentoDePremios;
                 pushed(app, page);
                 return page->frame()->stack()->top();
             },
             5},
            {"editar vaga",
             [](MyApp &app) {
                 auto *dialog = new EditarVagaDialog(
                     &app, ParkingSpaceModel(
                               {.id = u"1"_s, .floor = 0, .name = u"A1"_s, .isOccupied = false, .type = u"Pcd"_s}));
                 dialog->open();
                 return static_cast<QWidget *>(dialog);
             },
             1},
        };
        for (const auto &[name, open, fields] : screens) {
            QTest::addRow("%s, pasted", name) << open << fields << Way::Paste;
            QTest::addRow("%s, by a screen reader", name) << open << fields << Way::ScreenReader;
        }
    }

    void everyFieldTakesTextOfAnyLength()
    {
        QFETCH(Opener, open);
        QFETCH(int, fields);
        QFETCH(Way, way);
        UiClient client;
        auto app = client.open();
        QVERIFY(app);
        QWidget *screen = open(*app);
        QVERIFY(screen);

        const QList<QLineEdit *> edits = screen->findChildren<QLineEdit *>();
        QCOMPARE(edits.size(), fields);
        for (qsizetype i = 0; i < edits.size(); ++i) {
            const QString text = longText(QChar(char16_t(u'a' + i)));
            enter(edits[i], text, way);
            QCOMPARE(edits[i]->text().size(), text.size());
            QCOMPARE(edits[i]->text(), text);
        }
    }

    // The login box and the form box are one build with two shapes: each is known by its own
    // name and size, draws its outline in its own colour and width, sets its field in by its own
    // margins, and takes its hint as the field's placeholder and accessible name.
    void textBoxesDrawTheirShape_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<QRgb>("border");
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<bool>("blackText");
        QTest::newRow("login") << Opener([](MyApp &app) { return app.frame()->stack()->top(); })
                               << u"caixaDeTextoPersonalizado"_s << QSize(350, 50) << QMargins(14, 4, 14, 4)
                               << QRgb(0xFF8DCBC8) << 2 << true;
        QTest::newRow("cadastro") << Opener([](MyApp &app) { return pushed(app, new Cadastro); })
                                  << u"caixaDeTextoCadastro"_s << QSize(315, 50) << QMargins(8, 8, 8, 8)
                                  << QRgb(0xFF9E9E9E) << 1 << false;
    }

    void textBoxesDrawTheirShape()
    {
        QFETCH(Opener, open);
        QFETCH(QString, objectName);
        QFETCH(QSize, size);
        QFETCH(QMargins, margins);
        QFETCH(QRgb, border);
        QFETCH(int, borderWidth);
        QFETCH(bool, blackText);
        UiClient client;
        auto app = client.open();
        QVERIFY(app);
        QWidget *screen = open(*app);
        QVERIFY(screen);
        auto *field = requireChild<QLineEdit>(screen, u"emailField"_s);
        QVERIFY(field);
        QWidget *box = field->parentWidget();
        QVERIFY(QTest::qWaitForWindowExposed(box->window()));

        QCOMPARE(box->objectName(), objectName);
        QCOMPARE(box->size(), size);
        // The margins lie inside the outline.
        QCOMPARE(field->x(), borderWidth + margins.left());
        QCOMPARE(field->width(), size.width() - 2 * borderWidth - margins.left() - margins.right());
        QVERIFY(field->y() >= borderWidth + margins.top());
        QVERIFY(field->geometry().bottom() < size.height() - borderWidth - margins.bottom());
        QCOMPARE(field->placeholderText(), u"E-mail"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), u"E-mail"_s);
        // Text and hint are black on the login box; the form box keeps the palette's.
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::PlaceholderText}) {
            QCOMPARE(field->palette().isBrushSet(QPalette::Active, role), blackText);
            if (blackText)
                QCOMPARE(field->palette().color(role), QColor(Qt::black));
        }

        // Half-way down the left side the outline is straight: so many pixels of its colour, then none.
        const QImage image = screen->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint leftMiddle = box->mapTo(screen, QPoint(0, size.height() / 2));
        for (int x = 0; x < borderWidth; ++x)
            QCOMPARE(image.pixel(leftMiddle + QPoint(x, 0)), border);
        QVERIFY(image.pixel(leftMiddle + QPoint(borderWidth, 0)) != border);
        QVERIFY(image.pixel(leftMiddle - QPoint(1, 0)) != border);
    }

    // What the screen reads from a field is the whole text: a login sends it whole.
    void aLongPastedPasswordReachesTheBackendWhole()
    {
        UiClient client;
        client.backend.enqueue({401, "application/json; charset=utf-8", R"({"error":"não"})"});
        auto app = client.open();
        QVERIFY(app);
        QWidget *login = app->frame()->stack()->top();
        const QString password = longText(u's');
        auto *senha = requireChild<QLineEdit>(login, u"senhaField"_s);
        STOP_IF_FAILED();
        enter(senha, password, Way::Paste);
        auto *entrar = requireChild<QPushButton>(login, u"loginButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(entrar, Qt::LeftButton);
        QTRY_COMPARE(client.backend.requests().size(), size_t(1));
        const std::string expected = "{\"email\":\"\",\"password\":\"" + password.toStdString() + "\"}";
        QCOMPARE(client.backend.requests()[0].body, expected);
    }
};

QTEST_MAIN(TestTextFields)
#include "test_text_fields.moc"

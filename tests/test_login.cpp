/*
 * Drives the login screen the way a user would and checks what leaves it and what it shows
 * afterwards. A test builds a UiClient, opens the app, wraps the top screen in LoginScreen, types
 * and clicks, then compares the backend's recorded requests, the stored token and the message bar.
 * Scripted answers must be queued before a request reaches the backend. On the held route the
 * relay keeps each request until it is released or dropped, so a test can look at the screen in
 * the middle of an attempt and choose which attempt ends first.
 */
#include "pages/login.h"
#include "widgets/CaixaDeTextoPersonalizado.h"
#include "widgets/message_bar.h"
#include "widgets/slogan.h"

#include "support/lookup.h"
#include "support/typing.h"
#include "support/ui_client.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using backend_sim::ScriptedAnswer;

namespace {

// Expected whenever a refusal carries no usable error text; the part after the last "Exception: "
// is then a fixed fallback instead of the server's words.
const QString workedExample = u"Erro no login: Exception: Erro na comunicação com a API: "
                              u"Exception: Erro desconhecido no login"_s;

// The bodies carry accented text as UTF-8 bytes, which is the charset the content type declares.
ScriptedAnswer json(int status, const std::string &body)
{
    return {status, "application/json; charset=utf-8", body};
}

// The token goes into the JSON text unescaped, so it must hold no quote or backslash.
ScriptedAnswer accepted(const std::string &token)
{
    return json(200, R"({"token":")" + token + R"(","email":"gestor@ulovant.com.br"})");
}

// The login screen's controls, found as a user would see them.
struct LoginScreen {
    // The lookups use the constructor's parameter. Check complete() before calling anything else
    // here, because the other methods use the pointers without testing them.
    explicit LoginScreen(Login *screen)
        : screen(screen)
        , email(requireChild<QLineEdit>(screen, u"emailField"_s))
        , senha(requireChild<QLineEdit>(screen, u"senhaField"_s))
        , eye(requireChild<QToolButton>(screen, u"eyeButton"_s))
        , button(requireChild<QPushButton>(screen, u"loginButton"_s))
        , spinner(requireChild<QWidget>(screen, u"loginSpinner"_s))
    {
    }
    bool complete() const { return screen && email && senha && eye && button && spinner; }
    // Both halves must hold: a button with its text back but the spinner still turning counts as
    // neither state. showsSpinner() is therefore not simply the opposite of this.
    bool showsLabel() const { return button->text() == u"Login"_s && !spinner->isVisible(); }
    bool showsSpinner() const { return button->text().isEmpty() && spinner->isVisible(); }
    // Clearing first makes a second call replace the texts instead of adding to them, which the
    // overlapping attempts rely on. Empty arguments leave the fields empty.
    void type(const QString &e, const QString &s) const
    {
        email->clear();
        senha->clear();
        typeText(email, e);
        typeText(senha, s);
    }
    void clickLogin() const { QTest::mouseClick(button, Qt::LeftButton); }

    Login *screen;
    QLineEdit *email;
    QLineEdit *senha;
    QToolButton *eye;
    QPushButton *button;
    QWidget *spinner;
};

QString messageShown(const MyApp &app)
{
    return app.frame()->messageBar()->currentText();
}

// Spells out the exact bytes expected: email before password and no spaces, so "a" and "b" give
// {"email":"a","password":"b"}. Nothing is escaped, so test texts must avoid quotes, backslashes
// and control characters. The result is UTF-8, where the "ã" of "joão" takes two bytes.
std::string loginBody(const QString &email, const QString &senha)
{
    return (uR"({"email":")"_s + email + uR"(","password":")"_s + senha + uR"("})"_s).toStdString();
}

// The requests of logins: a successful one opens the management screen, which loads its locations.
std::vector<backend_sim::ReceivedRequest> loginRequests(const backend_sim::ScriptedBackend &backend)
{
    std::vector<backend_sim::ReceivedRequest> logins;
    for (const auto &request : backend.requests()) {
        // The target is compared whole, so only requests to exactly this path count as logins.
        if (request.target == "/Login")
            logins.push_back(request);
    }
    return logins;
}

} // namespace

// Each test function makes its own UiClient and app, so queued answers and recorded requests do
// not carry over from one row to the next.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test, so that standard paths lead to test directories and not to the
    // user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void textsAreSentAsTyped_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("senha");
        QTest::newRow("demo account") << u"gestor@ulovant.com.br"_s << u"ulovant123"_s;
        // Fails if either text is trimmed on its way to the request or in the field.
        QTest::newRow("spaces around") << u"  gestor@ulovant.com.br "_s << u" ulovant123  "_s;
        // Empty fields do not stop the attempt: a request with two empty strings is still
        // expected.
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("not an e-mail, accented") << u"joão"_s << u"senha com espaço"_s;
    }

    void textsAreSentAsTyped()
    {
        QFETCH(QString, email);
        QFETCH(QString, senha);
        UiClient client;
        // An older token is stored beforehand so that two things can be seen below: the login
        // request does not carry it, and the new token takes its place.
        client.storeToken(u"anterior"_s);
        client.backend.enqueue(accepted("novo-token"));
        auto app = client.open();
        QVERIFY(app);
        LoginScreen login(topScreen<Login>(app->frame()));
        QVERIFY(login.complete());

        login.type(email, senha);
        login.clickLogin();
        // The click turns the spinner on before it returns, so waiting for the label means waiting
        // for the attempt to end.
        QTRY_VERIFY(login.showsLabel());

        const auto requests = loginRequests(client.backend);
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, std::string("PUT"));
        QCOMPARE(requests[0].target, std::string("/Login"));
        QCOMPARE(requests[0].body, loginBody(email, senha));
        QVERIFY(!requests[0].header("Authorization"));
        QCOMPARE(client.storedToken(), std::optional(u"novo-token"_s));
        QCOMPARE(messageShown(*app), QString());
        // The login screen has to stay alive after the management screen opens, since its fields
        // are read here with the texts still in them.
        QCOMPARE(login.email->text(), email);
        QCOMPARE(login.senha->text(), senha);
    }

    void refusalShowsMessageAndKeepsTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("no error member") << 401 << u"{}"_s << workedExample;
        // A null error is treated like a missing one and gives the fallback text.
        QTest::newRow("error null") << 400 << uR"({"error":null})"_s << workedExample;
        QTest::newRow("error text")
            << 401 << uR"({"error":"Senha inválida"})"_s
            << u"Erro no login: Exception: Erro na comunicação com a API: Exception: Senha inválida"_s;
        // Only status 200 counts as success: with 201 even a body that holds a token is a refusal.
        QTest::newRow("token but not 200") << 201 << uR"({"token":"t","email":"e"})"_s << workedExample;
    }

    void refusalShowsMessageAndKeepsTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        UiClient client;
        client.storeToken(u"anterior"_s);
        client.backend.enqueue(json(status, body.toStdString()));
        auto app = client.open();
        QVERIFY(app);
        LoginScreen login(topScreen<Login>(app->frame()));
        QVERIFY(login.complete());

        login.type(u"gestor@ulovant.com.br"_s, u"errada"_s);
        login.clickLogin();
        // Only the message is waited for. The checks after it are immediate, so the label must
        // already be back when the message appears.
        QTRY_COMPARE(messageShown(*app), message);
        QVERIFY(login.showsLabel());
        QCOMPARE(login.email->text(), u"gestor@ulovant.com.br"_s);
        QCOMPARE(login.senha->text(), u"errada"_s);
        QCOMPARE(client.storedToken(), std::optional(u"anterior"_s));
        // One screen on the stack means that the refusal opened nothing over the login screen.
        QCOMPARE(app->frame()->stack()->count(), 1);
    }

    // While the request is held, the button shows the spinner; the eye button then changes only
    // how the password shows, not what is sent.
    void spinnerWhileLoginRunsAndEyeFlipsOnlyDisplay()
    {
        // Holding the request keeps the attempt open for as long as the test needs, so the spinner
        // checks do not race against the answer.
        UiClient client(UiClient::Route::Held);
        client.backend.enqueue(accepted("t1"));
        auto app = client.open();
        QVERIFY(app);
        LoginScreen login(topScreen<Login>(app->frame()));
        QVERIFY(login.complete());
        QVERIFY(login.showsLabel());
        QCOMPARE(login.senha->echoMode(), QLineEdit::Password);
        QCOMPARE(login.eye->accessibleName(), u"Mostrar senha"_s);

        login.type(u"gestor@ulovant.com.br"_s, u"ulovant123"_s);
        login.clickLogin();
        // Checked without waiting: the spinner must be up by the time the click returns.
        QVERIFY(login.showsSpinner());
        // The button stays enabled during an attempt, which is what lets a second press start
        // another one.
        QVERIFY(login.button->isEnabled());
        QTRY_COMPARE(client.relay->heldCount(), 1);

        QTest::mouseClick(login.eye, Qt::LeftButton);
        QCOMPARE(login.senha->echoMode(), QLineEdit::Normal);
        QCOMPARE(login.eye->accessibleName(), u"Ocultar senha"_s);
        QCOMPARE(login.senha->text(), u"ulovant123"_s);
        QCOMPARE(login.email->echoMode(), QLineEdit::Normal);
        QVERIFY(login.showsSpinner());
        QTest::mouseClick(login.eye, Qt::LeftButton);
        QCOMPARE(login.senha->echoMode(), QLineEdit::Password);
        QCOMPARE(login.senha->text(), u"ulovant123"_s);

        client.relay->release();
        QTRY_VERIFY(login.showsLabel());
        QCOMPARE(client.storedToken(), std::optional(u"t1"_s));
        // The login is the first request of this client, so index 0 is enough even if the
        // management screen sends more after it.
        QCOMPARE(client.backend.requests().at(0).body, loginBody(u"gestor@ulovant.com.br"_s, u"ulovant123"_s));
    }

    // A second press while the first attempt runs starts a second attempt with the texts of that
    // moment; each ends on its own, whichever comes back first.
    void overlappingAttemptsEndOnTheirOwn()
    {
        UiClient client(UiClient::Route::Held);
        auto app = client.open();
        QVERIFY(app);
        LoginScreen login(topScreen<Login>(app->frame()));
        QVERIFY(login.complete());

        login.type(u"primeiro@ulovant.com.br"_s, u"um"_s);
        login.clickLogin();
        // Waiting here before typing again fixes the order in the relay: the first attempt is
        // index 0 and the second is index 1.
        QTRY_COMPARE(client.relay->heldCount(), 1);
        login.type(u"segundo@ulovant.com.br"_s, u"dois"_s);
        login.clickLogin();
        QTRY_COMPARE(client.relay->heldCount(), 2);
        QVERIFY(login.showsSpinner());

        // The later attempt is refused first: its message shows and the label comes back, while
        // the earlier one is still under way.
        client.backend.enqueue(json(401, R"({"error":"segunda recusada"})"));
        // Its answer is the only one queued at this moment, so the refusal can only go to the
        // second attempt.
        client.relay->release(1);
        QTRY_COMPARE(messageShown(*app),
                     u"Erro no login: Exception: Erro na comunicação com a API: Exception: segunda recusada"_s);
        QVERIFY(login.showsLabel());
        QCOMPARE(client.relay->heldCount(), 1);
        // No token was stored at the start, and the refused attempt must not leave one.
        QCOMPARE(client.storedToken(), std::nullopt);

        client.backend.enqueue(accepted("do-primeiro"));
        // With the second attempt gone, the first is the only one held and still has index 0.
        client.relay->release(0);
        QTRY_COMPARE(client.storedToken(), std::optional(u"do-primeiro"_s));
        QTRY_VERIFY(login.showsLabel());

        // The backend records requests in the order they reach it, so the second attempt, released
        // first, comes first here.
        const auto requests = client.backend.requests();
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[0].body, loginBody(u"segundo@ulovant.com.br"_s, u"dois"_s));
        QCOMPARE(requests[1].body, loginBody(u"primeiro@ulovant.com.br"_s, u"um"_s));
    }

    // A connection that fails while the label already came back for another attempt.
    void failedConnectionReportsAndEnds()
    {
        UiClient client(UiClient::Route::Held);
        auto app = client.open();
        QVERIFY(app);
        LoginScreen login(topScreen<Login>(app->frame()));
        QVERIFY(login.complete());
        // Nothing is typed, as the attempt starts with empty fields too.
        login.clickLogin();
        QTRY_COMPARE(client.relay->heldCount(), 1);
        // The connection ends at the relay, so the backend needs no scripted answer and sees no
        // request.
        client.relay->drop();
        // Only the fixed beginning is compared; what follows describes the connection error.
        QTRY_VERIFY(messageShown(*app).startsWith(u"Erro no login: Exception: Erro na comunicação com a API: "_s));
        QVERIFY(login.showsLabel());
        QVERIFY(client.backend.requests().empty());
    }

    void enterStartsNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("e-mail") << u"emailField"_s;
        QTest::newRow("senha") << u"senhaField"_s;
    }

    void enterStartsNothing()
    {
        QFETCH(QString, field);
        UiClient client;
        client.backend.enqueue(accepted("t"));
        auto app = client.open();
        QVERIFY(app);
        LoginScreen login(topScreen<Login>(app->frame()));
        QVERIFY(login.complete());
        login.type(u"gestor@ulovant.com.br"_s, u"ulovant123"_s);

        auto *box = requireChild<QLineEdit>(login.screen, field);
        // Ends the test if the lookup failed, before the pointer is used.
        STOP_IF_FAILED();
        box->setFocus();
        // Return is the key of the main keyboard and Enter the one of the number pad; Qt reports
        // them as different keys.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        // A login that started would show the spinner at once.
        QVERIFY(login.showsLabel());

        // The one request that reaches the backend is the button's.
        login.clickLogin();
        QTRY_COMPARE(client.storedToken(), std::optional(u"t"_s));
        QTRY_VERIFY(login.showsLabel());
        // Also catches a login begun by a key press that reached the backend later than the label
        // check above.
        QCOMPARE(loginRequests(client.backend).size(), size_t(1));
    }

    void showsTheScreenAsDescribed()
    {
        UiClient client;
        auto app = client.open();
        QVERIFY(app);
        auto *screen = topScreen<Login>(app->frame());
        LoginScreen login(screen);
        QVERIFY(login.complete());
        QCOMPARE(login.email->placeholderText(), u"E-mail"_s);
        QCOMPARE(login.senha->placeholderText(), u"Senha"_s);
        QCOMPARE(login.email->echoMode(), QLineEdit::Normal);
        QCOMPARE(login.button->size(), QSize(350, 45));
        // The line edit must sit directly inside the custom text box: the cast gives null for a
        // parent of another type.
        auto *emailBox = qobject_cast<CaixaDeTextoPersonalizado *>(login.email->parentWidget());
        QVERIFY(emailBox);
        QCOMPARE(emailBox->width(), 350);

        const auto *logo = requireChild<QLabel>(screen, u"logo"_s);
        const auto *wordmark = requireChild<QLabel>(screen, u"wordmark"_s);
        STOP_IF_FAILED();
        QCOMPARE(logo->pixmap().size(), QSize(400, 400));
        QCOMPARE(wordmark->pixmap().size(), QSize(400, 200));

        // Two panes of equal width, the brand pane on the left.
        const auto *brand = requireChild<QWidget>(screen, u"brandPane"_s);
        const auto *form = requireChild<QWidget>(screen, u"formPane"_s);
        STOP_IF_FAILED();
        QCOMPARE(brand->width(), form->width());
        QCOMPARE(brand->x(), 0);
        // The point (5, 5) lies in the brand pane, near its top left corner, so this reads that
        // pane's background.
        QCOMPARE(screen->grab().toImage().pixelColor(5, 5), QColor::fromRgb(0xF3F9F8));

        auto *slogan = requireChild<Slogan>(screen, u"slogan"_s);
        STOP_IF_FAILED();
        QCOMPARE(slogan->pixelSize(), 36);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(slogan);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::StaticText);
        // The name carries the same line breaks as the drawn text.
        QCOMPARE(read->text(QAccessible::Name), u"Reserve, Conserve, Descubra\nSua Vaga, Sua Pegada, Sua\nUloVant"_s);
        // Three lines, read from the pixels: black on the first; on the second and third the
        // brand colour first ("Sua Vaga, Sua Pegada", "Ulo") and black after it.
        const QImage shown = slogan->grab().toImage();
        // Rounds down, so up to two rows at the bottom are not scanned: a height of 130 gives 43
        // per line and covers rows 0 to 128.
        const int lineHeight = shown.height() / 3;
        for (int line = 0; line < 3; ++line) {
            // Both start at values no pixel can have, so -1 still means no brand colour and the
            // full width still means no black after the scan.
            int lastTeal = -1;
            int firstBlack = shown.width();
            for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    // Only exact colours count. The blended pixels at the edges of letters match
                    // neither and are skipped.
                    const QColor colour = shown.pixelColor(x, y);
                    if (colour == QColor::fromRgb(0x8DCBC8))
                        lastTeal = std::max(lastTeal, x);
                    else if (colour == QColor(Qt::black))
                        firstBlack = std::min(firstBlack, x);
                }
            }
            QVERIFY2(firstBlack < shown.width(), qPrintable(u"line %1 shows no black"_s.arg(line + 1)));
            if (line == 0) {
                QCOMPARE(lastTeal, -1);
            } else {
                QVERIFY2(lastTeal >= 0, qPrintable(u"line %1 shows no brand colour"_s.arg(line + 1)));
                // The rightmost brand-coloured pixel lies left of the leftmost black one, so the
                // two colours do not mix within a line.
                QVERIFY(lastTeal < firstBlack);
            }
        }
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"

/*
 * Drives the prize page with simulated keys and clicks and checks what a user would see: the
 * cards, the counter, the field texts, the message bar and the pictures. Every test that touches
 * the page builds its own PrizeScreen, so no list or typed text carries over from one test to the
 * next. Tests build texts with entry(), send them through add(), and compare cardTexts() with what
 * cardText() expects. Picture tests put a scripted HTTPS backend behind the typed address, then
 * check both the card and the requests that arrived. Picture results come through the event loop,
 * so those checks wait with the QTRY macros instead of comparing at once.
 */
#include "pages/gerencimentoDePremios.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/app_frame.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/prize_card.h"
#include "widgets/remote_picture.h"
#include "widgets/screen_stack.h"

#include "scripted_backend.h"
#include "support/held_relay.h"
#include "support/lookup.h"
#include "support/png_bytes.h"
#include "support/stdout_capture.h"
#include "support/test_tls.h"
#include "support/typing.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using backend_sim::ScriptedAnswer;
using backend_sim::ScriptedBackend;

namespace {

// The order is shared by fill(), fieldTexts(), entry() and cardText(): index 0 is the name and
// index 4 the picture address. A change here must be made in the lists those functions use too.
const QStringList fieldNames{u"nomeField"_s, u"quantidadeField"_s, u"valorField"_s, u"validadeField"_s,
                             u"imagemField"_s};

// Loopback only: connecting to this address is refused at once.
QString refusedAddress()
{
    // Listening without a port number lets the system pick a free one. The server closes when the
    // function returns, so the returned port is one that was just given up.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return u"https://127.0.0.1:%1/premio.png"_s.arg(server.serverPort());
}

QImage errorIconImage()
{
    // Colour, size and icon name must equal those the card uses for a failed picture, because
    // picture() compares the two images pixel by pixel.
    return materialIcon(u"error"_s, QColor(0xFF757575), 32).pixmap(32, 32).toImage();
}

// The prize page as a user sees it: the nested frame with the prize screen on top.
struct PrizeScreen {
    GerenciamentoDePremios page;
    // Points into the widgets that page owns, so it is valid as long as the page keeps that
    // screen.
    QWidget *home = nullptr;

    PrizeScreen()
    {
        // The page has to be shown for the isVisible() checks to mean anything, and
        // bodyScrollsAsOnePiece() needs a height that twelve cards overflow.
        page.resize(900, 700);
        page.show();
        home = page.frame()->stack()->top();
    }

    // The result can be null when the lookup fails, so callers check it or stop the test before
    // using it.
    QLineEdit *field(const QString &name) const { return requireChild<QLineEdit>(home, name); }

    void type(const QString &name, const QString &text) const
    {
        QLineEdit *edit = field(name);
        if (!edit)
            return;
        edit->setFocus();
        // Selecting everything first makes the new text replace the old. For an empty text there
        // is no key to type, so Backspace deletes the selection; without it the old text would
        // stay.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            typeText(edit, text);
    }

    void fill(const QStringList &texts) const
    {
        // value(i) gives an empty string past the end of the list, so a short list clears the
        // remaining fields instead of failing.
        for (qsizetype i = 0; i < fieldNames.size(); ++i)
            type(fieldNames[i], texts.value(i));
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        for (const QString &name : fieldNames) {
            const QLineEdit *edit = field(name);
            // A missing field still adds an empty string, which keeps the later texts at their own
            // index.
            texts << (edit ? edit->text() : QString());
        }
        return texts;
    }

    void press(const QString &buttonName) const
    {
        if (auto *button = requireChild<QPushButton>(home, buttonName))
            QTest::mouseClick(button, Qt::LeftButton);
    }

    void add(const QStringList &texts) const
    {
        // The fields must be filled before the press, since the button acts on what they hold at
        // that moment.
        fill(texts);
        press(u"adicionarProduto"_s);
    }

    // The cards in the list, top to bottom (a removed card leaves the list at once).
    QList<PrizeCard *> cards() const
    {
        // Reads the layout and not the child widgets, because that gives the order on screen and
        // leaves out cards that are off the list but not yet destroyed.
        QList<PrizeCard *> shown;
        const QWidget *cardList = requireChild<QWidget>(home, u"cardList"_s);
        const QLayout *list = cardList ? cardList->layout() : nullptr;
        for (int i = 0; list && i < list->count(); ++i) {
            // Layout items without a widget, such as spacers, give null here, and qobject_cast
            // passes null through, so they are skipped.
            auto *card = qobject_cast<PrizeCard *>(list->itemAt(i)->widget());
            if (card)
                shown << card;
        }
        return shown;
    }

    // Each card's four text lines, joined by "|".
    QStringList cardTexts() const
    {
        QStringList texts;
        for (PrizeCard *card : cards()) {
            QStringList lines;
            for (const QString &name : {u"nome"_s, u"quantidade"_s, u"valor"_s, u"validade"_s}) {
                const QLabel *line = requireChild<QLabel>(card, name);
                lines << (line ? line->text() : QString());
            }
            texts << lines.join(u'|');
        }
        return texts;
    }

    void deleteCard(int position) const
    {
        // Positions refer to the list as it stands now, so after one deletion the cards below have
        // moved up by one. A position out of range is recorded as a test failure instead of
        // indexing past the end.
        const QList<PrizeCard *> shown = cards();
        if (position < 0 || position >= shown.size()) {
            lookup::fail("no prize card at position " + QByteArray::number(position) + " of "
                             + QByteArray::number(shown.size()),
                         __FILE__, __LINE__);
            return;
        }
        if (auto *excluir = requireChild<QToolButton>(shown.at(position), u"excluirProduto"_s))
            QTest::mouseClick(excluir, Qt::LeftButton);
    }

    QString counter() const
    {
        const QLabel *contador = requireChild<QLabel>(home, u"contador"_s);
        // A missing label gives an empty string, which fails the caller's comparison instead of
        // crashing.
        return contador ? contador->text() : QString();
    }
    MessageBar *messageBar() const { return page.frame()->messageBar(); }
};

QStringList entry(const QString &nome)
{
    // The picture address refuses connections, so tests that are not about pictures need no
    // backend. It is made anew on each call and its port may differ, so two calls need not give
    // equal lists.
    return {nome, u"10"_s, u"R$ 5,00"_s, u"31/12/2030"_s, refusedAddress()};
}

QString cardText(const QStringList &e)
{
    // The address e[4] is left out because the card shows no text for it. entry("Caneca") gives
    // "Caneca|Quantidade: 10|Valor: R$ 5,00|Validade: 31/12/2030". Passing all four texts to one
    // arg() call keeps a "%1" typed by the user from being replaced in turn.
    return u"%1|Quantidade: %2|Valor: %3|Validade: %4"_s.arg(e[0], e[1], e[2], e[3]);
}

} // namespace

class TestPremios : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at separate test locations before a page exists, so the run leaves
        // the user's own data alone.
        QStandardPaths::setTestModeEnabled(true);
        TestTls::instance();
    }

    void freshScreenIsEmpty()
    {
        PrizeScreen screen;
        QVERIFY(screen.cards().isEmpty());
        QCOMPARE(screen.counter(), u"Você possui 0 prêmios adicionados"_s);
        QCOMPARE(screen.fieldTexts(), QStringList(5, QString()));
        auto *appBar = requireChild<AppBarPersonalizado>(screen.home);
        // A failed lookup is recorded but does not leave the test by itself; this has to come
        // before the pointer is used.
        STOP_IF_FAILED();
        QCOMPARE(appBar->titulo(), u"Gerencimaneto de premios"_s);
    }

    void addRefusesAnEmptyField_data()
    {
        QTest::addColumn<int>("emptyField");
        for (int i = 0; i < fieldNames.size(); ++i)
            QTest::newRow(qPrintable(fieldNames[i])) << i;
    }

    void addRefusesAnEmptyField()
    {
        QFETCH(int, emptyField);
        PrizeScreen screen;
        // One complete entry goes in first, so the test can also show that a refusal leaves an
        // existing list and its counter alone.
        screen.add(entry(u"Caneca"_s));
        QStringList typed = entry(u"Boné"_s);
        // With emptyField 2 the texts become "Boné", "10", "", the date and the address. The press
        // must then leave those four texts in place and the list at one card.
        typed[emptyField].clear();
        screen.fill(typed);

        screen.press(u"adicionarProduto"_s);

        QCOMPARE(screen.messageBar()->currentText(), u"Por favor, preencha todos os campos."_s);
        QCOMPARE(screen.fieldTexts(), typed);
        QCOMPARE(screen.cardTexts(), QStringList{cardText(entry(u"Caneca"_s))});
        QCOMPARE(screen.counter(), u"Você possui 1 prêmios adicionados"_s);
    }

    void addKeepsTextsAsTyped_data()
    {
        QTest::addColumn<QStringList>("typed");
        // A field counts as empty only when it holds no characters: blanks are accepted and
        // nothing is trimmed.
        QTest::newRow("blanks only") << QStringList{u"   "_s, u" "_s, u"  "_s, u"    "_s, u" "_s};
        // Neither the quantity, the value, the date nor the address is checked for its form when
        // the entry is added.
        QTest::newRow("free text quantity")
            << QStringList{u"Caneca"_s, u"abc"_s, u"dez reais"_s, u"amanhã"_s, u"não é endereço"_s};
        QTest::newRow("spaces around") << QStringList{u"  Caneca "_s, u" 3"_s, u"5 "_s, u" 1/1 "_s, refusedAddress()};
        QTest::newRow("markup stays text")
            << QStringList{u"<b>Caneca</b>"_s, u"&amp;"_s, u"<i>1</i>"_s, u"<br>"_s, refusedAddress()};
    }

    void addKeepsTextsAsTyped()
    {
        QFETCH(QStringList, typed);
        PrizeScreen screen;

        screen.add(typed);

        QCOMPARE(screen.cardTexts(), QStringList{cardText(typed)});
        QCOMPARE(screen.fieldTexts(), QStringList(5, QString()));
        QCOMPARE(screen.counter(), u"Você possui 1 prêmios adicionados"_s);
        // An empty message bar shows that the entry went in without a complaint, even where the
        // address can give no picture.
        QCOMPARE(screen.messageBar()->currentText(), QString());
    }

    void counterWording_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("counter");
        QTest::newRow("one, no singular") << 1 << u"Você possui 1 prêmios adicionados"_s;
        QTest::newRow("the same entry twice") << 2 << u"Você possui 2 prêmios adicionados"_s;
        QTest::newRow("twelve") << 12 << u"Você possui 12 prêmios adicionados"_s;
    }

    void counterWording()
    {
        QFETCH(int, entries);
        QFETCH(QString, counter);
        PrizeScreen screen;
        for (int i = 0; i < entries; ++i)
            screen.add(entry(u"Caneca"_s));
        QCOMPARE(screen.counter(), counter);
        // Equal entries are not merged: two adds of the same texts must give two equal cards.
        QCOMPARE(screen.cardTexts(), QStringList(entries, cardText(entry(u"Caneca"_s))));
    }

    // A long list scrolls with the fields and the bottom row, not inside a box of its own.
    void bodyScrollsAsOnePiece()
    {
        PrizeScreen screen;
        for (int i = 0; i < 12; ++i)
            screen.add(entry(QString::number(i)));
        auto *scroll = requireChild<QScrollArea>(screen.home, u"premiosScroll"_s);
        STOP_IF_FAILED();
        // The scroll bar appears only after the layout has been worked out in the event loop,
        // hence the wait.
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        for (PrizeCard *card : screen.cards()) {
            // Counts the scroll areas between a card and the screen. One is the page's own; two
            // would mean the list had a scrolling box inside it. The loop ends because the cards
            // were found beneath home.
            int scrollAreas = 0;
            for (QWidget *w = card->parentWidget(); w != screen.home; w = w->parentWidget())
                scrollAreas += qobject_cast<QAbstractScrollArea *>(w) ? 1 : 0;
            QCOMPARE(scrollAreas, 1);
        }
        auto *limpar = requireChild<QPushButton>(screen.home, u"limparTudo"_s);
        STOP_IF_FAILED();
        // Maps the button into viewport coordinates and asks for its whole rectangle, so a button
        // that is partly cut off does not count as shown.
        const auto shown = [&] {
            return scroll->viewport()->rect().contains(
                QRect(limpar->mapTo(scroll->viewport(), QPoint(0, 0)), limpar->size()));
        };
        QVERIFY(!shown());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(shown());
        // The fields went up with the list.
        auto *nome = screen.field(u"nomeField"_s);
        STOP_IF_FAILED();
        // A negative y puts the top of the field above the visible part.
        QVERIFY(nome->mapTo(scroll->viewport(), QPoint(0, 0)).y() < 0);
    }

    void deleteRemovesThePressedCard_data()
    {
        QTest::addColumn<QList<int>>("pressed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the middle one") << QList<int>{1} << QStringList{u"A"_s, u"C"_s};
        // From A, B, C the first press at 1 removes B; C then moves to 1 and the second press
        // removes it, leaving A. This catches a delete button tied to the index its card had when
        // added.
        QTest::newRow("the middle, then the new second") << QList<int>{1, 1} << QStringList{u"A"_s};
        QTest::newRow("the first, then the new first") << QList<int>{0, 0} << QStringList{u"C"_s};
        QTest::newRow("the last, then the first") << QList<int>{2, 0} << QStringList{u"B"_s};
    }

    void deleteRemovesThePressedCard()
    {
        QFETCH(QList<int>, pressed);
        QFETCH(QStringList, left);
        PrizeScreen screen;
        for (const QString &nome : {u"A"_s, u"B"_s, u"C"_s})
            screen.add(entry(nome));
        // Text still being typed for the next prize must survive the deletions; the last check
        // reads the name field again.
        screen.fill(entry(u"digitando"_s));

        for (int position : pressed)
            screen.deleteCard(position);

        QStringList expected;
        for (const QString &nome : left)
            expected << cardText(entry(nome));
        QCOMPARE(screen.cardTexts(), expected);
        QCOMPARE(screen.counter(), u"Você possui %1 prêmios adicionados"_s.arg(left.size()));
        auto *nome = screen.field(u"nomeField"_s);
        STOP_IF_FAILED();
        QCOMPARE(nome->text(), u"digitando"_s);
    }

    void clearAll_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("typing");
        QTest::newRow("already empty") << 0 << false;
        QTest::newRow("typed text and three entries") << 3 << true;
    }

    void clearAll()
    {
        QFETCH(int, entries);
        QFETCH(bool, typing);
        PrizeScreen screen;
        for (int i = 0; i < entries; ++i)
            screen.add(entry(QString::number(i)));
        if (typing)
            screen.fill(entry(u"meio digitado"_s));

        // The capture spans just the press, so output from adding the entries is not part of the
        // compared text.
        StdoutCapture console;
        screen.press(u"limparTudo"_s);
        const QString written = console.finish();

        // The line is printed even when there was nothing to clear, as the "already empty" row
        // shows.
        QCOMPARE(written, u"Todos os campos foram limpos.\n"_s);
        QVERIFY(screen.cards().isEmpty());
        QCOMPARE(screen.fieldTexts(), QStringList(5, QString()));
        QCOMPARE(screen.counter(), u"Você possui 0 prêmios adicionados"_s);
        QCOMPARE(screen.messageBar()->currentText(), QString());
        QCOMPARE(screen.messageBar()->waitingCount(), 0);
        // Clearing must not open a dialog: a visible top-level window other than the page fails
        // the test, while hidden ones are tolerated.
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(window == &screen.page || !window->isVisible(), qPrintable(window->objectName()));

        // The list is usable again after clearing.
        screen.add(entry(u"depois"_s));
        QCOMPARE(screen.cardTexts(), QStringList{cardText(entry(u"depois"_s))});
    }

    void picture_data()
    {
        QTest::addColumn<QString>("path"); // appended to the backend's address, or a whole address
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("reachesBackend");

        const QByteArray png = QByteArray::fromStdString(pngBytes());
        QTest::newRow("a png") << u"/premio.png?v=1"_s << 200 << u"image/png"_s << png << true << true;
        // The bytes decide, not the content type: a PNG labelled as text is still shown.
        QTest::newRow("a png sent as text") << u"/premio"_s << 200 << u"text/plain"_s << png << true << true;
        QTest::newRow("a page, not an image") << u"/premio.png"_s << 200 << u"text/html"_s
                                              << QByteArray("<html><body>not found</body></html>") << false << true;
        // The body is a good PNG, so this row fails only if the status is ignored.
        QTest::newRow("an error status") << u"/premio.png"_s << 404 << u"image/png"_s << png << false << true;
        QTest::newRow("an empty body") << u"/premio.png"_s << 200 << u"image/png"_s << QByteArray() << false << true;
        QTest::newRow("malformed address")
            << u"http://[::1/premio.png"_s << 200 << QString() << QByteArray() << false << false;
        QTest::newRow("no scheme") << u"premio.png"_s << 200 << QString() << QByteArray() << false << false;
        QTest::newRow("a local file") << u"file:///etc/hostname"_s << 200 << QString() << QByteArray() << false
                                      << false;
        QTest::newRow("nothing listening") << refusedAddress() << 200 << QString() << QByteArray() << false << false;
    }

    void picture()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        QFETCH(bool, reachesBackend);

        // The backend runs for all rows, including those that must not reach it, so that an
        // absence of requests can be checked too.
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue(ScriptedAnswer{status, contentType.toStdString(), body.toStdString()});
        // A path with a leading slash is joined to the backend's address. Other values, such as
        // "premio.png", go into the field unchanged.
        const QString address = path.startsWith(u'/') ? QString::fromStdString(backend.baseUrl()) + path : path;
        PrizeScreen screen;

        screen.add({u"Caneca"_s, u"1"_s, u"2"_s, u"3"_s, address});

        QCOMPARE(screen.cards().size(), 1);
        PrizeCard *card = screen.cards().first();
        const auto expected = shown ? RemotePicture::State::Shown : RemotePicture::State::Failed;
        QTRY_COMPARE(card->picture()->state(), expected);
        const QImage drawn = card->picture()->pixmap().toImage();
        QVERIFY(!drawn.isNull());
        // Checks both directions: a fetched picture must differ from the error icon, and a failed
        // one must be exactly that icon.
        QCOMPARE(drawn == errorIconImage(), !shown);
        // The rest of the card stays as it is, whatever became of the picture.
        QCOMPARE(screen.cardTexts(), QStringList{u"Caneca|Quantidade: 1|Valor: 2|Validade: 3"_s});
        auto *excluir = requireChild<QToolButton>(card, u"excluirProduto"_s);
        STOP_IF_FAILED();
        QTRY_VERIFY(excluir->isVisible());
        QCOMPARE(screen.messageBar()->currentText(), QString());

        const auto requests = backend.requests();
        // Exactly one request also rules out a silent second try after a failure.
        QCOMPARE(requests.size(), size_t(reachesBackend ? 1 : 0));
        if (reachesBackend) {
            QCOMPARE(QString::fromStdString(requests[0].method), u"GET"_s);
            // The target must match with its query, so "?v=1" has to arrive as typed.
            QCOMPARE(QString::fromStdString(requests[0].target), path);
            // A typed address may belong to anyone, so the request must carry no login token or
            // cookie.
            for (const char *header : {"Authorization", "Cookie", "Content-Type"})
                QVERIFY2(!requests[0].header(header), header);
        }
    }

    // Qt answers an NTLM or Negotiate challenge with the Windows user's own credentials unless told
    // not to; a typed address gets none: the challenge is a failed fetch.
    void challengedPictureGetsNoCredentials_data()
    {
        QTest::addColumn<QByteArray>("challenge");
        QTest::newRow("NTLM") << "NTLM"_ba;
        QTest::newRow("Negotiate") << "Negotiate"_ba;
    }
    void challengedPictureGetsNoCredentials()
    {
        QFETCH(QByteArray, challenge);
        ScriptedBackend backend(TestTls::instance().trustedServer());
        // The body is a valid PNG, so the picture can fail only because of the 401.
        ScriptedAnswer refusal{401, "image/png", pngBytes()};
        refusal.headers = {{"WWW-Authenticate", challenge.toStdString()}};
        // More refusals are queued than should be used. If the client did answer the challenge,
        // its further requests would get replies and show up in the count below.
        for (int i = 0; i < 3; ++i)
            backend.enqueue(refusal);
        PrizeScreen screen;

        screen.add({u"Caneca"_s, u"1"_s, u"2"_s, u"3"_s, QString::fromStdString(backend.baseUrl()) + u"/premio.png"_s});

        PrizeCard *card = screen.cards().first();
        QTRY_COMPARE(card->picture()->state(), RemotePicture::State::Failed);
        const auto requests = backend.requests();
        QCOMPARE(requests.size(), size_t(1));
        QVERIFY(!requests.front().header("Authorization"));
    }

    // A fetch that has not ended when its card goes is cancelled with the card; when its connection
    // comes through later it touches nothing, and the list goes on working.
    void removalDuringAFetch_data()
    {
        QTest::addColumn<bool>("clearAll");
        QTest::newRow("delete button") << false;
        QTest::newRow("clear all") << true;
    }

    void removalDuringAFetch()
    {
        QFETCH(bool, clearAll);
        ScriptedBackend backend(TestTls::instance().trustedServer());
        const QString direct = QString::fromStdString(backend.baseUrl());
        // The relay sits in front of the backend and holds connections until release(). Its target
        // port is the text after the last colon, so an address ending in ":8443" gives 8443.
        HeldRelay relay(quint16(direct.section(u':', -1).toUInt()));
        // Two answers are queued although one request is expected, so a held fetch that still got
        // through would not use up the answer meant for the last card.
        backend.enqueue(ScriptedAnswer{200, "image/png", pngBytes()});
        backend.enqueue(ScriptedAnswer{200, "image/png", pngBytes()});
        PrizeScreen screen;
        screen.add(entry(u"A"_s));
        screen.add({u"B"_s, u"1"_s, u"2"_s, u"3"_s, relay.baseUrl() + u"/retida.png"_s});
        // Waits until the connection is really held; removing the card sooner might test a fetch
        // that had not begun.
        QTRY_COMPARE(relay.heldCount(), 1);
        QCOMPARE(screen.cards().at(1)->picture()->state(), RemotePicture::State::Loading);

        StdoutCapture console;
        if (clearAll)
            screen.press(u"limparTudo"_s);
        else
            screen.deleteCard(1);
        console.finish();

        // The fetch is cancelled: no reply is left under way.
        QTRY_COMPARE(screen.home->findChildren<QNetworkReply *>().size(), 0);
        // Looks for the widgets themselves, since cards() drops a removed card before it is
        // destroyed. After the delete button, card A is the one left.
        QTRY_COMPARE(screen.home->findChildren<PrizeCard *>().size(), clearAll ? 0 : 1);

        // The connection is let go only after the card has been destroyed, which is the case under
        // test. Waiting for the next picture then runs the event loop, giving a late reply the
        // chance to do damage.
        relay.release();
        screen.add({u"C"_s, u"1"_s, u"2"_s, u"3"_s, direct + u"/depois.png"_s});
        PrizeCard *last = screen.cards().last();
        QTRY_COMPARE(last->picture()->state(), RemotePicture::State::Shown);
        const QStringList expected
            = clearAll ? QStringList{u"C|Quantidade: 1|Valor: 2|Validade: 3"_s}
                       : QStringList{cardText(entry(u"A"_s)), u"C|Quantidade: 1|Valor: 2|Validade: 3"_s};
        QCOMPARE(screen.cardTexts(), expected);
        for (const auto &request : backend.requests())
            QVERIFY2(request.target != "/retida.png", "the cancelled fetch was sent");
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included here, after
// the class.
QTEST_MAIN(TestPremios)
#include "test_premios.moc"

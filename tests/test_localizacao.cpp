/*
 * Drives the location form through the real window with Qt Test and a demo backend. Each test
 * builds its own FormClient and calls open(), which creates the window and pushes the form, then
 * finds widgets by object name and compares them with what is expected. One test checks texts and
 * geometry; the other types into the form, presses its button and looks at the resulting screen,
 * the backend's request log and the form left underneath. Both walk formFields by index, so its
 * order ties together the positions on screen and the typed rows.
 */
#include "app.h"
#include "pages/gerenciamentoDeReservas.h"
#include "pages/localizacao.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/CaixaDeTextoCadastro.h"
#include "widgets/app_frame.h"
#include "widgets/message_bar.h"
#include "widgets/screen_stack.h"

#include "support/lookup.h"
#include "support/management_screen.h"
#include "support/screen_controls.h"
#include "support/typing.h"
#include "support/ui_client.h"

#include "demo_backend.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using backend_sim::DemoBackend;
using backend_sim::DemoEndpoint;

namespace {

// The six fields of the form, top to bottom, with their placeholders.
const QList<std::pair<QString, QString>> formFields{
    {u"tempoLRField"_s, u"Tempo LR"_s},
    {u"taxaReservaField"_s, u"Taxa de reserva"_s},
    {u"nomeLocalizacaoField"_s, u"Nome localização"_s},
    {u"addressField"_s, u"Endereço"_s},
    {u"taxaCancelamentoField"_s, u"Taxa de cancelamento"_s},
    {u"taxaCustoHoraField"_s, u"Taxa custo por hora"_s},
};

// The window with the location form on top of the login screen, against the demo backend with its
// token stored as a login would have left it.
struct FormClient : BasicUiClient<DemoBackend> {
    // Runs before open(), so the token is already stored when the window is created.
    FormClient() { storeToken(QString::fromStdString(backend.token())); }

    std::unique_ptr<MyApp> app;
    LocalizacaoCadastro *form = nullptr;

    // Call this first and check the result: field() and stack() rely on what it sets. On false,
    // app and form are both null.
    bool open()
    {
        // Qualified because this function's own name hides the base's open().
        app = BasicUiClient::open();
        if (!app)
            return false;
        form = new LocalizacaoCadastro;
        app->frame()->push(form);
        return true;
    }

    // The leading :: reaches the free helper, which this member's name would otherwise hide.
    QLineEdit *field(const QString &name) const { return ::field(form, name); }
    ScreenStack *stack() const { return app->frame()->stack(); }
};

} // namespace

class TestLocalizacao : public QObject {
    Q_OBJECT

private slots:
    // Points QStandardPaths at test directories before the first test, so a run leaves the user's
    // own settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void formShowsItsBoxes()
    {
        FormClient client;
        QVERIFY(client.open());
        LocalizacaoCadastro *form = client.form;

        auto *appBar = requireChild<AppBarPersonalizado>(form);
        STOP_IF_FAILED();
        QCOMPARE(appBar->titulo(), u"Cadastro de Localizaçâo"_s);
        auto *heading = requireChild<QLabel>(form, u"heading"_s);
        STOP_IF_FAILED();
        QCOMPARE(heading->text(), u"Localização"_s);
        auto *panel = requireChild<QFrame>(form, u"localizacaoPanel"_s);
        STOP_IF_FAILED();
        QCOMPARE(panel->size(), QSize(350, 500));
        // In a window larger than the panel nothing scrolls.
        auto *scroll = requireChild<QScrollArea>(form);
        STOP_IF_FAILED();
        // Retried because the scroll bar's visibility settles once events are processed; after
        // that the horizontal one can be read directly.
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        int previousBottom = 0;
        for (qsizetype i = 0; i < formFields.size(); ++i) {
            const auto &[name, placeholder] = formFields[i];
            QLineEdit *field = client.field(name);
            QVERIFY2(field, qPrintable(name));
            QCOMPARE(field->placeholderText(), placeholder);
            QCOMPARE(field->text(), QString());
            QCOMPARE(field->echoMode(), QLineEdit::Normal);
            // Size and position are taken from the box around the edit, not from the edit itself.
            auto *box = qobject_cast<CaixaDeTextoCadastro *>(field->parentWidget());
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->size(), QSize(i < 2 ? 150 : 315, 50));
            // The two short boxes share a row; the four long ones stand one under the other.
            const QRect inPanel(box->mapTo(form, QPoint(0, 0)), box->size());
            // Tops are compared in the form's coordinates, as each widget's own position is
            // relative to its parent. QRect::bottom() is top + height - 1: a box at 100 with
            // height 50 gives 149.
            if (i == 1) {
                const QLineEdit *first = requireChild<QLineEdit>(client.form, formFields[0].first);
                STOP_IF_FAILED();
                QCOMPARE(inPanel.top(), first->parentWidget()->mapTo(form, QPoint(0, 0)).y());
            } else if (i > 1)
                QVERIFY2(inPanel.top() >= previousBottom, qPrintable(name));
            previousBottom = inPanel.bottom();
        }
        auto *cadastrar = requireChild<QPushButton>(form, u"cadastrar"_s);
        STOP_IF_FAILED();
        QCOMPARE(cadastrar->text(), u"Cadastrar"_s);
        QCOMPARE(cadastrar->width(), 315);
        QVERIFY(cadastrar->mapTo(form, QPoint(0, 0)).y() > previousBottom);
    }

    void cadastrarOnlyOpensTheManagementScreen_data()
    {
        // Each row needs six entries in the order of formFields, because the test indexes both
        // lists with the same i.
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("all empty") << QStringList(6, QString());
        QTest::newRow("all filled, letters in the numbers")
            << QStringList{u"meia hora"_s,          u"cinco"_s,         u"Estacionamento Novo Ágape"_s,
                           u"Rua das Flores, 10"_s, u"dez por cento"_s, u"R$ 7,50"_s};
    }

    // Both rows must meet the same expectations, so neither empty boxes nor letters in the numeric
    // ones may keep the button from opening the next screen.
    void cadastrarOnlyOpensTheManagementScreen()
    {
        QFETCH(QStringList, typed);
        FormClient client;
        QVERIFY(client.open());
        for (qsizetype i = 0; i < formFields.size(); ++i) {
            if (typed[i].isEmpty())
                continue;
            QLineEdit *input = client.field(formFields[i].first);
            STOP_IF_FAILED();
            typeText(input, typed[i]);
        }
        // Counted before the click, so the check holds however many screens already lie below.
        const int stackedBefore = client.stack()->count();

        auto *cadastrar = requireChild<QPushButton>(client.form, u"cadastrar"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(cadastrar, Qt::LeftButton);

        QCOMPARE(client.stack()->count(), stackedBefore + 1);
        // The cast gives null if the top screen is of another class.
        auto *management = qobject_cast<GerenciamentoDeReserva *>(client.stack()->top());
        QVERIFY(management);
        QVERIFY(!client.form->isVisible());
        // The new screen loads the backend's own locations, and that load is the only request.
        QComboBox *locations = locationField(management);
        STOP_IF_FAILED();
        const int known = int(client.backend.locations().size());
        // Waits for the list to fill; the request log is read after this, when the load has been
        // answered.
        QTRY_COMPARE(locations->count(), known);
        for (int i = 0; i < known; ++i)
            QVERIFY(locations->itemText(i) != typed[2] || typed[2].isEmpty());
        const auto requests = client.backend.requests();
        // size_t(1) because QCOMPARE wants the same type on both sides.
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(client.backend.requestCount(DemoEndpoint::LocationList), 1);
        // Empty entries are skipped since contains() is true for an empty string, which would fail
        // the check on the all-empty row.
        for (const QString &text : typed) {
            if (!text.isEmpty())
                QVERIFY2(!QString::fromStdString(requests[0].body).contains(text), qPrintable(text));
        }
        QCOMPARE(client.app->frame()->messageBar()->currentText(), QString());
        // The form stays below with what was typed.
        for (qsizetype i = 0; i < formFields.size(); ++i) {
            const QLineEdit *input = client.field(formFields[i].first);
            STOP_IF_FAILED();
            QCOMPARE(input->text(), typed[i]);
        }
    }
};

// Supplies main() with a QApplication, which widgets need.
QTEST_MAIN(TestLocalizacao)
#include "test_localizacao.moc"

#include "app.h"
#include "pages/cadastro.h"
#include "pages/gerenciamentoDeReservas.h"
#include "pages/gerencimentoDePremios.h"
#include "pages/localizacao.h"
#include "pages/login.h"
#include "widgets/app_frame.h"
#include "widgets/editar_vaga_dialog.h"
#include "widgets/screen_stack.h"
#include "widgets/side_menu.h"
#include "widgets/slogan.h"

#include "support/lookup.h"
#include "support/management_screen.h"
#include "support/screen_controls.h"
#include "support/side_menu_use.h"
#include "support/ui_client.h"

#include "demo_backend.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using backend_sim::DemoBackend;

namespace {

// The window's client area that small screens leave, in logical pixels: a 1366 x 768 laptop at
// 125 % with a taskbar and a window title, a 1920 x 1080 screen at 200 % likewise, and the same
// two screens less the taskbar alone (as scripts/screens-small renders them).
const QList<std::pair<const char *, QSize>> smallWindows{
    {"1366x768 at 125 %", QSize(1093, 550)},
    {"1920x1080 at 200 %", QSize(960, 480)},
    {"1366x768 at 125 %, no title", QSize(1092, 582)},
    {"1920x1080 at 200 %, no title", QSize(960, 520)},
};

// Where the widget lies in the window, cut by every ancestor it lies in: what of it can be seen.
QRect shownPart(const QWidget *widget)
{
    QRect shown = widget->rect();
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        shown &= w->rect();
        if (w->isWindow())
            break;
        shown.translate(w->pos());
    }
    return shown;
}

bool shownWhole(const QWidget *widget)
{
    return shownPart(widget) == QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// What a user sees and uses on a screen: every visible widget that shows something of its own
// (one without visible children), and every control, also one with children (a drop-down).
QList<QWidget *> shownPieces(QWidget *root)
{
    QList<QWidget *> pieces;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root->window()) || widget->size().isEmpty() || qobject_cast<QScrollBar *>(widget))
            continue;
        bool hasVisibleChild = false;
        for (const QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            hasVisibleChild = hasVisibleChild || child->isVisibleTo(widget);
        const bool control = widget->focusPolicy() & Qt::TabFocus;
        if (control || !hasVisibleChild)
            pieces << widget;
    }
    return pieces;
}

// Scrolls every scroll area the widget lies in so that the widget shows, as a user scrolls to it.
void scrollTo(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, 0, 0);
    }
}

// The client against the demo backend, its window at one size.
struct SmallWindow : BasicUiClient<DemoBackend> {
    std::unique_ptr<MyApp> app;

    QWidget *top() const { return app->frame()->stack()->top(); }

    // Logs in with the demo account and waits for the management screen with a location chosen.
    GerenciamentoDeReserva *loggedIn()
    {
        auto *login = requireCast<Login>(top(), "the first screen");
        QLineEdit *email = field(login, u"emailField"_s);
        QLineEdit *senha = field(login, u"senhaField"_s);
        auto *button = requireChild<QPushButton>(login, u"loginButton"_s);
        if (!email || !senha || !button)
            return nullptr;
        email->setText(QString::fromLatin1(DemoBackend::demoEmail));
        senha->setText(QString::fromLatin1(DemoBackend::demoPassword));
        QTest::mouseClick(button, Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return qobject_cast<GerenciamentoDeReserva *>(top()); }, 15000)) {
            requireCast<GerenciamentoDeReserva>(top(), "the screen after the login");
            return nullptr;
        }
        auto *screen = qobject_cast<GerenciamentoDeReserva *>(top());
        return chooseLocation(screen, 0) ? screen : nullptr;
    }
};

// Brings the window into one state and returns the widget whose pieces are checked.
using Reach = std::function<QWidget *(SmallWindow &)>;

} // namespace

Q_DECLARE_METATYPE(Reach)

class TestSmallScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyPieceCanBeReached_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Reach>("reach");
        const QList<std::pair<const char *, Reach>> screens{
            {"login", [](SmallWindow &w) { return w.top(); }},
            {"account form",
             [](SmallWindow &w) {
                 w.app->frame()->push(new Cadastro);
                 return w.top();
             }},
            {"location form",
             [](SmallWindow &w) {
                 w.app->frame()->push(new LocalizacaoCadastro);
                 return w.top();
             }},
            {"prize screen",
             [](SmallWindow &w) {
                 w.app->frame()->push(new GerenciamentoDePremios);
                 return w.top();
             }},
            {"management screen", [](SmallWindow &w) -> QWidget * { return w.loggedIn(); }},
            {"edit dialog",
             [](SmallWindow &w) -> QWidget * {
                 GerenciamentoDeReserva *screen = w.loggedIn();
                 if (!screen)
                     return nullptr;
                 ListaDeVagas *lista = grid(screen);
                 if (!lista)
                     return nullptr;
                 lista->openTile(0);
                 return editDialog(w.app.get());
             }},
            {"side menu",
             [](SmallWindow &w) -> QWidget * {
                 GerenciamentoDeReserva *screen = w.loggedIn();
                 return screen && openSideMenu(screen) ? screen->sideMenu() : nullptr;
             }},
        };
        for (const auto &[window, size] : smallWindows) {
            for (const auto &[screen, reach] : screens)
                QTest::addRow("%s, %s", screen, window) << size << reach;
        }
    }

    // On a small screen every piece of every screen can be brought into the window: by the
    // pointer, scrolling to it, and by the keyboard, as Tab moves the focus to it.
    void everyPieceCanBeReached()
    {
        QFETCH(QSize, size);
        QFETCH(Reach, reach);
        SmallWindow w;
        w.app = w.open(size);
        QVERIFY(w.app);
        QWidget *root = reach(w);
        QVERIFY(root);
        QTRY_VERIFY(root->isVisible());
        QApplication::setActiveWindow(w.app.get());
        QCOMPARE(w.app->size(), size);

        const QList<QWidget *> pieces = shownPieces(root);
        QVERIFY(pieces.size() > 2);
        for (QWidget *piece : pieces) {
            scrollTo(piece);
            QVERIFY2(shownWhole(piece),
                     qPrintable(u"%1 (%2) is cut to %3"_s
                                    .arg(piece->objectName(), QString::fromLatin1(piece->metaObject()->className()))
                                    .arg(QDebug::toString(shownPart(piece)))));
        }

        // Tab goes round the controls; each one it reaches shows whole, wherever the page was.
        int controls = 0;
        for (const QWidget *piece : pieces)
            controls += (piece->focusPolicy() & Qt::TabFocus) && piece->isEnabled() ? 1 : 0;
        for (int tab = 0; tab < controls + 1; ++tab) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.app.get(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QVERIFY2(shownWhole(focused), qPrintable(u"%1 has the focus but is cut to %2"_s.arg(
                                              focused->objectName(), QDebug::toString(shownPart(focused)))));
        }
    }

    // Where the slogan's pane is narrower than the slogan at its size
    // (36 px), its letters shrink until it fits.
    void theSloganFitsItsPane_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fullSize");
        QTest::newRow("1280x800") << QSize(1280, 800) << true;
        for (const auto &[window, size] : smallWindows)
            QTest::newRow(window) << size << false;
    }

    void theSloganFitsItsPane()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fullSize);
        SmallWindow w;
        w.app = w.open(size);
        QVERIFY(w.app);
        auto *slogan = requireChild<Slogan>(w.top(), u"slogan"_s);
        QVERIFY(slogan);
        scrollTo(slogan);
        QVERIFY(shownWhole(slogan));
        QCOMPARE(slogan->pixelSize() == Slogan::fullPixelSize, fullSize);
        // All of its text shows: the slogan is as wide and as high as it needs.
        QCOMPARE(slogan->size(), slogan->sizeHint());
        // And its letters are the largest that fit: one pixel more and it would be wider than its
        // pane's room.
        if (!fullSize) {
            const QWidget *pane = slogan->parentWidget();
            const QMargins margins = pane->layout()->contentsMargins();
            QVERIFY(slogan->widthAt(slogan->pixelSize() + 1) > pane->width() - margins.left() - margins.right());
        }
    }
};

QTEST_MAIN(TestSmallScreens)
#include "test_small_screens.moc"

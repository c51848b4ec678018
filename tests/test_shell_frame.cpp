/*
 * Builds real frames, screens, menus and labels, drives them with simulated keys and clicks, and
 * compares the state, pixels and accessibility events that follow with fixed expectations. The
 * helpers at the top make screens whose menu entries make further screens, so that a test can grow
 * a stack, or a stack within a stack, as deep as it needs. The test functions share no fields:
 * each builds its widgets locally, and only the test mode of the standard paths holds for the
 * whole run. Checks of visibility, focus and painted geometry need the window exposed first, so
 * most tests begin by pushing a screen and waiting for the frame to show.
 */
#include "common/app_exception.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/brand.h"
#include "widgets/admin_screen.h"
#include "widgets/app_frame.h"
#include "widgets/icons.h"
#include "widgets/link_line.h"
#include "widgets/message_bar.h"
#include "widgets/screen_stack.h"
#include "widgets/outcome_presenter.h"
#include "widgets/side_menu.h"

#include "support/accessibility_events.h"
#include "support/lookup.h"
#include "support/side_menu_use.h"
#include "support/stdout_capture.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A screen with a nested frame of its own, whose first screen is given, as the prize page has.
class NestingScreen : public QWidget {
public:
    explicit NestingScreen(QWidget *first)
    {
        auto *layout = new QVBoxLayout(this);
        // Without margins the nested frame covers the screen entirely, so the inner screen gets
        // the full area.
        layout->setContentsMargins(0, 0, 0, 0);
        nested = new AppFrame(this);
        layout->addWidget(nested);
        nested->push(first);
    }
    // A child of this screen by Qt parentage, so it is deleted with it. Public because the tests
    // compare its stack and its message bar with those of the outer frame.
    AppFrame *nested;
};

// The entries call this function again, but only when one is activated, so each call builds a
// single screen and the recursion goes no further than the test clicks. The lambdas keep the
// pointer itself: the counter must outlive the screens, which is why the tests declare it before
// the frame.
AdminScreen *adminScreen(const QString &titulo, int *made)
{
    // Every entry makes a new instance of another admin screen that counts how many were made.
    return new AdminScreen(titulo, {{u"Primeira"_s,
                                     [made] {
                                         // Counted here and not in adminScreen, so the screen a
                                         // test makes directly leaves the counter at 0 and the
                                         // first activated entry brings it to 1.
                                         ++*made;
                                         return adminScreen(u"Primeira tela"_s, made);
                                     }},
                                    {u"Segunda"_s, [made] {
                                         // One activation counts once, although it makes two
                                         // widgets: the nesting screen and the admin screen inside
                                         // it.
                                         ++*made;
                                         return new NestingScreen(adminScreen(u"Aninhada"_s, made));
                                     }}});
}

// Entries are numbered from 1: entry(screen, 1) looks up "sideMenuEntry1", which is "Primeira",
// and entry(screen, 2) is "Segunda".
QPushButton *entry(AdminScreen *screen, int number)
{
    return requireChild<QPushButton>(screen->sideMenu(), u"sideMenuEntry%1"_s.arg(number));
}

// Puts the screen on the frame's stack and shows the frame at that size.
bool showWith(AppFrame &frame, QWidget *screen, QSize size)
{
    // The screen goes on the stack before the frame shows, so it is already there when the window
    // is exposed. The result is false when the exposure times out. Callers wrap the call in
    // QVERIFY, because a failed check inside a helper could not end the test function itself.
    frame.push(screen);
    frame.resize(size);
    frame.show();
    return QTest::qWaitForWindowExposed(&frame);
}

} // namespace

class TestShellFrame : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. Test mode sends QStandardPaths to separate locations, so
    // nothing a widget reads or writes there touches the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Text typed into the first screen serves as the mark that it is the same living widget after
    // another screen has covered it.
    void stackPushesAndKeepsScreensBelow()
    {
        AppFrame frame;
        auto *first = new QLineEdit;
        QVERIFY(showWith(frame, first, QSize(800, 600)));
        QTest::keyClicks(first, u"digitado"_s);

        auto *second = new QLineEdit;
        frame.push(second);
        QCOMPARE(frame.stack()->top(), second);
        QCOMPARE(frame.stack()->count(), 2);
        QVERIFY(second->isVisible());
        // The covered screen is hidden, not destroyed: its text is intact, and looking up its
        // stack still works while it cannot be seen.
        QVERIFY(!first->isVisible());
        QCOMPARE(first->text(), u"digitado"_s);
        QCOMPARE(ScreenStack::of(first), frame.stack());
        QCOMPARE(AppFrame::of(second), &frame);
    }

    // The frames are never shown here: the lookup must depend on where a widget lies, not on
    // whether it is visible.
    void nestedFrameIsFoundFirst()
    {
        AppFrame outer;
        auto *inner = new QWidget;
        auto *nesting = new NestingScreen(inner);
        outer.push(nesting);
        QCOMPARE(ScreenStack::of(inner), nesting->nested->stack());
        QCOMPARE(AppFrame::of(inner), nesting->nested);
        // The nesting screen contains a frame but lies on the outer one, so the search has to go
        // outwards from it and must not pick up the frame inside it.
        QCOMPARE(ScreenStack::of(nesting), outer.stack());
        QCOMPARE(AppFrame::of(nesting), &outer);
        // The outermost frame lies on no stack, so the answer is null, not the stack it owns.
        QCOMPARE(ScreenStack::of(&outer), nullptr);
    }

    void messagesWaitTheirTurn()
    {
        AppFrame frame;
        QVERIFY(showWith(frame, new QWidget, QSize(800, 600)));
        MessageBar *bar = requireChild<MessageBar>(&frame, u"messageBar"_s);
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());

        frame.showMessage(u"primeira"_s);
        // Arrives while the first message is on display, so it joins the queue. The waiting count
        // leaves out the message being shown: two messages sent give a count of 1.
        frame.showMessage(u"segunda"_s);
        QVERIFY(bar->isVisible());
        const auto *text = requireChild<QLabel>(bar, u"messageBarText"_s);
        STOP_IF_FAILED();
        QCOMPARE(text->text(), u"primeira"_s);
        QCOMPARE(bar->waitingCount(), 1);
        // The bar lies over the bottom edge of the frame, across its width.
        QCOMPARE(bar->geometry().bottom(), frame.rect().bottom());
        QCOMPARE(bar->width(), frame.width());

        // Each wait allows three display periods for a change due after about one, which leaves
        // room for a slow machine. The check that follows requires the bar to stay up as one
        // message gives way to the next. It may hide only once the queue is empty.
        QTRY_COMPARE_WITH_TIMEOUT(text->text(), u"segunda"_s, MessageBar::displayMs * 3);
        QVERIFY(bar->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), MessageBar::displayMs * 3);
    }

    // An outcome goes to the message bar of the screen's frame and, when asked, first to standard
    // output as one line. A screen gone while its call ran (null) gets the console line alone.
    void outcomeReachesBarAndConsole_data()
    {
        QTest::addColumn<bool>("screenGone");
        QTest::addColumn<QString>("prefix"); // a failure's prefix; a success text without one
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("consoleLine");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        // Reporting puts "Exception: " between the prefix and the exception's own text: "Erro ao
        // salvar alterações: " with "sem rede" becomes this whole string, the same in the bar and
        // on the console.
        const QString saveFailed = u"Erro ao salvar alterações: Exception: sem rede"_s;
        QTest::newRow("failure with a console line")
            << false << u"Erro ao salvar alterações: "_s << u"sem rede"_s << true << saveFailed << saveFailed + u'\n';
        QTest::newRow("failure, screen gone: the console line alone")
            << true << u"Erro ao salvar alterações: "_s << u"sem rede"_s << true << QString() << saveFailed + u'\n';
        QTest::newRow("failure without a console line") << false << u"Erro no login: "_s << u"negado"_s << false
                                                        << u"Erro no login: Exception: negado"_s << QString();
        QTest::newRow("success") << false << QString() << u"Alterações salvas com sucesso!"_s << false
                                 << u"Alterações salvas com sucesso!"_s << QString();
        // Output that treated the text as a C string would stop after the 5 characters of "antes".
        // The expected line holds all 12 characters, NUL included, and then the newline.
        const QString withNul = u"antes"_s + QChar(0) + u"depois"_s;
        QTest::newRow("console line written whole past a NUL")
            << true << QString() << withNul << true << QString() << withNul + u'\n';
    }

    void outcomeReachesBarAndConsole()
    {
        QFETCH(bool, screenGone);
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        QFETCH(bool, consoleLine);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        AppFrame frame;
        auto *screen = new QWidget;
        QVERIFY(showWith(frame, screen, QSize(800, 600)));
        // The frame stays open in the null case too, so the test can also tell that its bar
        // remains empty when no screen is given to find it by.
        const QWidget *reporting = screenGone ? nullptr : screen;
        const ConsoleLine console = consoleLine ? ConsoleLine::Written : ConsoleLine::Omitted;

        // Capturing starts after the window is up, so that output from the setup is not taken for
        // part of the outcome's line.
        OutputCapture output(OutputCapture::Stream::Output);
        // An empty prefix in the row selects the success path. A failure is passed as an
        // exception_ptr, the form in which a caught exception can be carried from one place to
        // another.
        if (prefix.isEmpty())
            showOutcome(reporting, text, console);
        else
            showFailure(reporting, prefix, std::make_exception_ptr(AppException(text)), console);
        QCOMPARE(output.finish(), written);
        QCOMPARE(frame.messageBar()->currentText(), shown);
    }

    // Laying out megabytes of text would freeze the window: a long text is shown shortened, whole
    // up to the last character that fits, and never with half of a surrogate pair.
    void longMessageIsShownShortened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        const qsizetype max = MessageBar::maxShownLength;
        const QString ellipsis(QChar(0x2026));
        const QString atTheLimit = QString(max, u'a');
        QTest::newRow("at the limit") << atTheLimit << atTheLimit;
        // The ellipsis counts towards the limit: max + 1 characters are cut to max - 1 and the
        // ellipsis, which makes max again.
        QTest::newRow("one beyond") << atTheLimit + u'b' << QString(max - 1, u'a') + ellipsis;
        const QString megabytes = u"Erro no login: "_s + QString(3 * 1024 * 1024, u'x');
        QTest::newRow("megabytes") << megabytes << megabytes.left(max - 1) + ellipsis;
        // The emoji takes two UTF-16 units, at indexes max - 2 and max - 1. A plain cut to max - 1
        // units would keep its first half alone, so the whole pair goes and the result is one unit
        // shorter than the limit.
        const QString pairAtTheCut = QString(max - 2, u'a') + u"\U0001F697 e mais"_s;
        QTest::newRow("surrogate pair at the cut") << pairAtTheCut << QString(max - 2, u'a') + ellipsis;
    }
    void longMessageIsShownShortened()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);

        AppFrame frame;
        QVERIFY(showWith(frame, new QWidget, QSize(800, 600)));
        MessageBar *bar = requireChild<MessageBar>(&frame, u"messageBar"_s);
        STOP_IF_FAILED();
        frame.showMessage(text);
        // Both the bar's own record and the label are compared: the label's text is what has to be
        // laid out, so shortening only the former would not prevent the freeze.
        QCOMPARE(bar->currentText(), shown);
        auto *barText = requireChild<QLabel>(bar, u"messageBarText"_s);
        STOP_IF_FAILED();
        QCOMPARE(barText->text(), shown);
        // The bar stays within the frame, at its bottom.
        QVERIFY(bar->height() <= frame.height());
        QCOMPARE(bar->geometry().bottom(), frame.rect().bottom());
    }

    // A screen reader hears every message as the bar shows it: one announcement per message,
    // carrying exactly the text shown, also for messages that waited their turn and for a text
    // the bar shortens.
    void shownMessagesAreAnnounced_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("shown");
        const QString success = u"Alterações salvas com sucesso!"_s;
        QTest::newRow("one") << QStringList{success} << QStringList{success};
        // The repeated text follows itself directly, so an announcement made only when the text
        // differs from the last one would be missed here.
        const QStringList queued{u"Erro no login: Exception: negado"_s, success, success};
        QTest::newRow("queued, the same text twice") << queued << queued;
        const QString longText = u"Erro ao salvar alterações: "_s + QString(2 * MessageBar::maxShownLength, u'x');
        QTest::newRow("shortened") << QStringList{longText}
                                   << QStringList{longText.left(MessageBar::maxShownLength - 1) + QChar(0x2026)};
    }

    void shownMessagesAreAnnounced()
    {
        QFETCH(QStringList, messages);
        QFETCH(QStringList, shown);
        AppFrame frame;
        QVERIFY(showWith(frame, new QWidget, QSize(800, 600)));
        // The recorder and the spy start before the first message and after the window is up, so
        // their counts can be compared exactly with the messages sent.
        AccessibilityEvents told;
        QSignalSpy barShown(frame.messageBar(), &MessageBar::shown);
        for (const QString &message : messages)
            frame.showMessage(message);
        // The first is announced at once, while the others wait.
        QCOMPARE(told.valueChangesOf("MessageBar"), shown.mid(0, 1));
        // The bar stays visible until its queue is empty, so waiting for it to hide waits for
        // every message. The limit is one display period for each and one to spare: four periods
        // for three messages.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.messageBar()->isVisible(), MessageBar::displayMs * (int(messages.size()) + 1));

        QCOMPARE(told.valueChangesOf("MessageBar"), shown);
        // The signal must come once for each message shown, repeats included: 3 times for the
        // queued row.
        QCOMPARE(barShown.count(), shown.size());
        for (const AccessibilityEvents::Event &event : told.ofType(QAccessible::ValueChanged)) {
            // While a message is announced the bar, a status bar, bears it as its name.
            QCOMPARE(event.role, QAccessible::StatusBar);
            QCOMPARE(event.name, event.value.toString());
        }
        // Once the bar has hidden its value is empty, so a screen reader that asks later does not
        // read out an old message.
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(frame.messageBar());
        QVERIFY(bar->valueInterface());
        QCOMPARE(bar->text(QAccessible::Value), QString());
    }

    // The side menu by keyboard and to a screen reader: the menu button is a collapsed menu item
    // whose menu is its child; opening the menu expands it and puts the focus on the first entry;
    // Tab and Backtab go round the entries and never reach the screen behind; Esc closes the menu
    // and gives the focus back to the button, collapsed again.
    void sideMenuByKeyboardAndScreenReader()
    {
        int made = 0;
        AppFrame frame;
        auto *screen = adminScreen(u"Tela"_s, &made);
        auto *behind = new QLineEdit;
        behind->setObjectName(u"behind"_s);
        screen->setBody(behind);
        QVERIFY(showWith(frame, screen, QSize(1280, 800)));
        // QApplication::focusWidget() gives a widget only while its window is active, and being
        // shown does not ensure that. The focus checks below depend on this line.
        QApplication::setActiveWindow(&frame);
        AccessibilityEvents told;
        QToolButton *button = menuButton(screen);
        STOP_IF_FAILED();
        // This interface is kept for the whole test. Its state() is worked out anew at each call,
        // so the same pointer shows the button collapsed, expanded and collapsed again.
        QAccessibleInterface *buttonInterface = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(buttonInterface->role(), QAccessible::MenuItem);
        QCOMPARE(buttonInterface->text(QAccessible::Name), u"Abrir menu"_s);
        QCOMPARE(buttonInterface->childCount(), 1);
        QAccessibleInterface *menu = buttonInterface->child(0);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->text(QAccessible::Name), u"Outras Páginas"_s);
        // A screen reader walks the tree in both directions, so the child found at index 0 must
        // report that same index.
        QCOMPARE(buttonInterface->indexOfChild(menu), 0);
        QVERIFY(buttonInterface->state().expandable);
        QVERIFY(!buttonInterface->state().expanded);
        // The menu is in the accessibility tree even while closed, marked invisible, so the button
        // can be known to have a menu before it is opened.
        QVERIFY(menu->state().invisible);

        // The button needs the focus before the menu opens: it is where Esc has to return it.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(waitForOpenMenu(screen));
        QCOMPARE(QApplication::focusWidget(), entry(screen, 1));
        QVERIFY(buttonInterface->state().expanded);
        QVERIFY(!menu->state().invisible);
        // In such an event "changed" marks which flags altered and "state" holds their new values,
        // so both are needed to tell opening from closing. The size is checked first because a
        // mismatch ends the test before opened[0] is read.
        const QList<AccessibilityEvents::Event> opened = told.ofType(QAccessible::StateChanged);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].changed.expanded);
        QVERIFY(opened[0].state.expanded);
        QVERIFY(opened[0].object == button);
        QCOMPARE(told.focusNames().constLast(), u"Primeira"_s);
        // The menu's panel carries the menu's title.
        QCOMPARE(QAccessible::queryAccessibleInterface(screen->sideMenu()->panel())->text(QAccessible::Name),
                 u"Outras Páginas"_s);

        // Each pair is a key and the entry that must have the focus after it. From entry 1, Tab
        // goes to 2, wraps to 1 and goes to 2 again; Backtab then goes to 1 and wraps to 2. Both
        // ends are crossed, which is where the focus could escape to the field behind.
        const QList<std::pair<Qt::Key, int>> moves{
            {Qt::Key_Tab, 2}, {Qt::Key_Tab, 1}, {Qt::Key_Tab, 2}, {Qt::Key_Backtab, 1}, {Qt::Key_Backtab, 2}};
        for (const auto &[key, number] : moves) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(QApplication::focusWidget(), entry(screen, number));
        }
        QVERIFY(!behind->hasFocus());

        // Drops the events of opening and of the focus moves, so the single state change counted
        // next belongs to the closing.
        told.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // isOpen() turns false at once, while the widget may stay visible a little longer. That is
        // why the visibility is checked further down with a waiting macro.
        QVERIFY(!screen->sideMenu()->isOpen());
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(!buttonInterface->state().expanded);
        const QList<AccessibilityEvents::Event> closed = told.ofType(QAccessible::StateChanged);
        QCOMPARE(closed.size(), 1);
        QVERIFY(closed[0].changed.expanded && !closed[0].state.expanded);
        QCOMPARE(told.focusNames().constLast(), u"Abrir menu"_s);
        QTRY_VERIFY(!screen->sideMenu()->isVisible());

        // UI Automation expands and collapses through the show-menu action.
        QVERIFY(
            buttonInterface->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        buttonInterface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QVERIFY(waitForOpenMenu(screen));
        QVERIFY(buttonInterface->state().expanded);
        // The same action closes an open menu, so it works as a toggle.
        buttonInterface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QVERIFY(!screen->sideMenu()->isOpen());
        QVERIFY(!buttonInterface->state().expanded);
        // Opening, walking through and closing the menu must not build any of the screens its
        // entries stand for.
        QCOMPARE(made, 0);
    }

    void appBarShowsTitleAndBrand()
    {
        int made = 0;
        AppFrame frame;
        auto *screen = adminScreen(u"Gerenciamento de reservas"_s, &made);
        QVERIFY(showWith(frame, screen, QSize(1280, 800)));
        AppBarPersonalizado *bar = screen->appBar();
        QCOMPARE(AppBarPersonalizado::preferredSize().height(), 56);
        QCOMPARE(bar->geometry(), QRect(0, 0, 1280, 56));
        QCOMPARE(bar->titulo(), u"Gerenciamento de reservas"_s);
        const QImage picture = bar->grab().toImage();
        // The point is in the middle of the width and 3 pixels below the top edge, clear of the
        // title and the brand, so it shows the bar's background alone.
        QCOMPARE(picture.pixelColor(640, 3), QColor::fromRgb(0x8DCBC8));

        const auto *title = requireChild<QLabel>(bar, u"appBarTitle"_s);
        STOP_IF_FAILED();
        QCOMPARE(title->text(), u"Gerenciamento de reservas"_s);
        QCOMPARE(title->font().pixelSize(), 20);
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(title->x() < bar->width() / 2);

        // "ULO" white, 20, normal; "VANT" bold, 18, without a colour of its own; at the right end.
        const auto *mark = requireChild<QLabel>(bar, u"appBarBrand"_s);
        STOP_IF_FAILED();
        QVERIFY(mark->geometry().right() > bar->width() - 40);
        // Parsing the label's rich text lets the checks look at the resulting formats, so the
        // markup may be written differently as long as it gives the same look.
        QTextDocument doc;
        doc.setHtml(mark->text());
        QCOMPARE(doc.toPlainText(), u"ULOVANT"_s);
        const QTextBlock block = doc.begin();
        QList<QTextFragment> pieces;
        // A fragment is a run of characters with one format, so two differently formatted words
        // without a space between them give exactly two.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            pieces << it.fragment();
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0].text(), u"ULO"_s);
        QCOMPARE(pieces[0].charFormat().foreground().color(), QColor(Qt::white));
        QCOMPARE(pieces[0].charFormat().property(QTextFormat::FontPixelSize).toInt(), 20);
        QVERIFY(pieces[0].charFormat().fontWeight() <= int(QFont::Normal));
        QCOMPARE(pieces[1].text(), u"VANT"_s);
        // With no foreground property the word takes the colour of whatever draws it. Testing for
        // the property tells this apart from a colour that was set and happens to match.
        QVERIFY(!pieces[1].charFormat().hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(pieces[1].charFormat().property(QTextFormat::FontPixelSize).toInt(), 18);
        QCOMPARE(pieces[1].charFormat().fontWeight(), int(QFont::Bold));

        const auto *menu = requireChild<QToolButton>(bar, u"menuButton"_s);
        STOP_IF_FAILED();
        QCOMPARE(menu->accessibleName(), u"Abrir menu"_s);
        QVERIFY(menu->x() < 16);
        QCOMPARE(bar->findChildren<QAbstractButton *>().size(), 1); // no back button, nothing else
    }

    void menuOpensOverScreenAndClosesOnClickOutside()
    {
        int made = 0;
        AppFrame frame;
        auto *screen = adminScreen(u"Tela"_s, &made);
        QVERIFY(showWith(frame, screen, QSize(1280, 800)));
        SideMenu *menu = screen->sideMenu();
        QVERIFY(!menu->isVisible());

        QVERIFY(openSideMenu(screen));
        QVERIFY(menu->isVisible());
        // The menu widget spans the whole screen and the panel is only a part of it, so a click
        // beside the panel lands on the menu and not on the screen below.
        QCOMPARE(menu->geometry(), screen->rect());
        QCOMPARE(menu->panel()->x(), 0);
        QCOMPARE(menu->panel()->y(), 0); // the header starts at the very top
        auto *header = requireChild<QLabel>(menu, u"sideMenuHeaderText"_s);
        STOP_IF_FAILED();
        QCOMPARE(header->text(), u"Outras Páginas"_s);
        auto *primeira = entry(screen, 1);
        STOP_IF_FAILED();
        QCOMPARE(primeira->text(), u"Primeira"_s);
        auto *segunda = entry(screen, 2);
        STOP_IF_FAILED();
        QCOMPARE(segunda->text(), u"Segunda"_s);

        // A click on the panel's empty part keeps the menu open; one on the dimmed screen closes it.
        QTest::mouseClick(menu->panel(), Qt::LeftButton, {}, QPoint(20, menu->panel()->height() - 20));
        QVERIFY(menu->isOpen());
        // Sent to the menu itself, near its right edge: x is 1240 and y about 400 in this window,
        // well away from the panel at the left.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() - 40, menu->height() / 2));
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(made, 0);
        QCOMPARE(frame.stack()->count(), 1);
    }

    void menuEntryPushesNewInstanceAndStaysOpenBelow()
    {
        int made = 0;
        AppFrame frame;
        auto *screen = adminScreen(u"Tela"_s, &made);
        QVERIFY(showWith(frame, screen, QSize(1280, 800)));

        QVERIFY(openSideMenu(screen));
        auto *fromFirst = entry(screen, 1);
        STOP_IF_FAILED();
        // The new screen is made and pushed during the click, so the counts are compared right
        // after it without waiting.
        QTest::mouseClick(fromFirst, Qt::LeftButton);
        QCOMPARE(made, 1);
        QCOMPARE(frame.stack()->count(), 2);
        auto *second = qobject_cast<AdminScreen *>(frame.stack()->top());
        QVERIFY(second && second != screen);
        QVERIFY(second->isVisible());
        QVERIFY(!second->sideMenu()->isVisible());
        // The menu counts as open although nothing of it shows, since its screen is covered.
        // isOpen() tells the menu's own state, and isVisible() depends also on the screens around
        // it.
        QVERIFY(screen->sideMenu()->isOpen());
        QVERIFY(!screen->isVisible());

        // The same entry again, from the new screen, adds yet another instance.
        QVERIFY(openSideMenu(second));
        auto *fromSecond = entry(second, 1);
        STOP_IF_FAILED();
        QTest::mouseClick(fromSecond, Qt::LeftButton);
        QCOMPARE(made, 2);
        QCOMPARE(frame.stack()->count(), 3);
    }

    void screensOnNestedStackOpenOnIt()
    {
        int made = 0;
        AppFrame frame;
        auto *screen = adminScreen(u"Tela"_s, &made);
        QVERIFY(showWith(frame, screen, QSize(1280, 800)));

        QVERIFY(openSideMenu(screen));
        auto *nestingEntry = entry(screen, 2);
        STOP_IF_FAILED();
        QTest::mouseClick(nestingEntry, Qt::LeftButton);
        // NestingScreen has no Q_OBJECT macro, so qobject_cast cannot tell it from a plain
        // QWidget; dynamic_cast goes by the C++ type.
        auto *nesting = dynamic_cast<NestingScreen *>(frame.stack()->top());
        QVERIFY(nesting);
        auto *inner = qobject_cast<AdminScreen *>(nesting->nested->stack()->top());
        QVERIFY(inner);
        QVERIFY(inner->isVisible());

        // The inner screen's menu button opens the inner screen's menu, not the outer one's.
        screen->sideMenu()->close();
        QTRY_VERIFY(!screen->sideMenu()->isOpen());
        QVERIFY(openSideMenu(inner));
        QVERIFY(inner->sideMenu()->isVisible());
        QCOMPARE(inner->sideMenu()->geometry(), inner->rect());

        auto *innerEntry = entry(inner, 1);
        STOP_IF_FAILED();
        QTest::mouseClick(innerEntry, Qt::LeftButton);
        // The outer stack still holds the first screen and the nesting one, 2 in all. The new
        // screen went to the nested stack, which now has its first screen and this one.
        QCOMPARE(frame.stack()->count(), 2);
        QCOMPARE(nesting->nested->stack()->count(), 2);
        auto *deeper = qobject_cast<AdminScreen *>(nesting->nested->stack()->top());
        QVERIFY(deeper && deeper != inner);

        // A message from a screen on the nested stack shows in the nested frame's bar.
        AppFrame::of(deeper)->showMessage(u"aninhada"_s);
        QCOMPARE(nesting->nested->messageBar()->currentText(), u"aninhada"_s);
        QCOMPARE(frame.messageBar()->currentText(), QString());

        // Two levels deep: the second entry of a nested screen nests one level further.
        QVERIFY(openSideMenu(deeper));
        auto *deeperEntry = entry(deeper, 2);
        STOP_IF_FAILED();
        QTest::mouseClick(deeperEntry, Qt::LeftButton);
        auto *deepest = dynamic_cast<NestingScreen *>(nesting->nested->stack()->top());
        QVERIFY(deepest);
        // Asked about a frame, the lookup gives the frame around it and not the frame itself.
        QCOMPARE(AppFrame::of(deepest->nested), nesting->nested);
    }

    void linkLineClicksAsAWhole_data()
    {
        // A fraction of the drawn text's width: 0 is its left end and 1 its right end.
        QTest::addColumn<double>("where");
        QTest::newRow("question") << 0.1;
        QTest::newRow("action word") << 0.9;
    }

    void linkLineClicksAsAWhole()
    {
        QFETCH(double, where);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *link = new LinkLine(u"Nao possui uma conta? "_s, u"Cadastre-se"_s);
        layout->addWidget(link);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(link, &LinkLine::clicked);
        // The text's own extent, as drawn: from its first column of ink to its last.
        const QImage shown = link->grab().toImage();
        // The corner pixel is taken as the background; whatever differs from it counts as ink.
        const QRgb ground = shown.pixel(0, 0);
        // Starting values beyond both ends: if nothing is drawn, right stays below left and the
        // check after the loop fails, so no click is aimed by an empty range.
        int left = shown.width();
        int right = -1;
        for (int x = 0; x < shown.width(); ++x) {
            for (int y = 0; y < shown.height(); ++y) {
                if (shown.pixel(x, y) != ground) {
                    left = std::min(left, x);
                    // Columns are visited from left to right, so the last one with ink is what
                    // remains here. One inked pixel settles a column, hence the break.
                    right = x;
                    break;
                }
            }
        }
        QVERIFY(right > left);
        // The question in its grey and the action word in the brand colour, each where it stands.
        const auto showsColour = [&](QColor colour, double from, double to) {
            // Fractions become columns of the inked range: with left 10 and right 210, 0 to 0.6
            // covers columns 10 to 130. Only an exact colour counts, so blended pixels at the
            // letters' edges are passed over and one pure pixel is enough.
            for (int x = left + int((right - left) * from); x <= left + int((right - left) * to); ++x)
                for (int y = 0; y < shown.height(); ++y)
                    if (shown.pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        // The question with its space is 22 of the 33 characters, so the colours change at about
        // two thirds of the width. The stretch from 0.6 to 0.7 is left out because that border may
        // fall anywhere in it, depending on the font.
        QVERIFY(showsColour(brand::linkQuestion, 0, 0.6));
        QVERIFY(!showsColour(brand::teal, 0, 0.6));
        QVERIFY(showsColour(brand::teal, 0.7, 1));
        QVERIFY(!showsColour(brand::linkQuestion, 0.7, 1));
        // For the same range of 10 to 210, 0.1 clicks at column 30 in the question and 0.9 at
        // column 190 in the action word. Either must give exactly one signal.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(left + int((right - left) * where), link->height() / 2));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(link->text(), u"Nao possui uma conta? Cadastre-se"_s);
    }

    // The icon font draws an icon for the name's ligature: "menu" is three bars, not four letters.
    void iconFontDrawsLigatures()
    {
        const QImage image = materialIcon(u"menu"_s, Qt::black, 48).pixmap(48, 48).toImage();
        // Each bar of the icon crosses the middle column once, so going down this single column
        // meets them all.
        const int column = image.width() / 2;
        int bars = 0;
        bool inBar = false;
        for (int y = 0; y < image.height(); ++y) {
            // The icon's background is transparent, so alpha alone tells ink from ground. The
            // threshold passes over faint smoothed edges.
            const bool ink = qAlpha(image.pixel(column, y)) > 128;
            // A bar is counted only where ink begins, so its thickness does not matter: rows of
            // no, yes, yes, no, yes count as two bars.
            if (ink && !inBar)
                ++bars;
            inBar = ink;
        }
        QCOMPARE(bars, 3);

        const QImage eye = materialIcon(u"visibility"_s, Qt::black, 48).pixmap(48, 48).toImage();
        // One name begins with the other. If only the shorter ligature were recognised, the two
        // pictures could come out alike.
        const QImage crossed = materialIcon(u"visibility_off"_s, Qt::black, 48).pixmap(48, 48).toImage();
        QVERIFY(eye != crossed);
        QVERIFY(!eye.isNull());
    }

    // A style sheet paints a colour role as the role itself, translucent veils included: over a
    // white surface, the pixel is what painting the role there gives.
    void styleSheetsPaintTheColourRoles_data()
    {
        QTest::addColumn<QColor>("role");
        QTest::newRow("surface") << QColor(brand::surface);
        QTest::newRow("brand teal") << QColor(brand::teal);
        QTest::newRow("side menu row under the mouse") << QColor(brand::rowHover);
        QTest::newRow("side menu row with the focus") << QColor(brand::rowFocus);
        QTest::newRow("side menu row pressed") << QColor(brand::rowPressed);
        QTest::newRow("title bar button under the mouse") << QColor(brand::onTealHover);
        QTest::newRow("title bar button pressed") << QColor(brand::onTealPressed);
        QTest::newRow("outlined button under the mouse") << QColor(brand::outlinedButtonHover);
        QTest::newRow("outlined button pressed") << QColor(brand::outlinedButtonPressed);
    }

    void styleSheetsPaintTheColourRoles()
    {
        QFETCH(QColor, role);
        QWidget surface;
        surface.setObjectName(u"surface"_s);
        surface.setAttribute(Qt::WA_StyledBackground);
        // Each rule names one widget by its id, because a rule without a selector would reach the
        // child as well. The white below gives a translucent role a known colour to blend with.
        surface.setStyleSheet(u"#surface { background: #ffffff; } #veil { background: %1; }"_s.arg(brand::css(role)));
        surface.resize(20, 20);
        auto *veil = new QWidget(&surface);
        veil->setObjectName(u"veil"_s);
        veil->setAttribute(Qt::WA_StyledBackground);
        // The veil covers the whole surface, so the pixel sampled in the middle has passed through
        // both backgrounds.
        veil->setGeometry(0, 0, 20, 20);

        QImage expected(1, 1, QImage::Format_ARGB32);
        expected.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is read. Drawing over white does the blending: black at alpha 51 of 255 would
        // leave 204 in each channel.
        QPainter(&expected).fillRect(0, 0, 1, 1, role);
        const QImage painted = surface.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // A QColor made from a pixel value ignores its alpha, so the comparison is of the blended
        // colour alone.
        QCOMPARE(QColor(painted.pixel(10, 10)), QColor(expected.pixel(0, 0)));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in
// order. The moc file included after it is needed because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_MAIN(TestShellFrame)
#include "test_shell_frame.moc"

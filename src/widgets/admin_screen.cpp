/*
 * Assembles the frame of a screen and wires its title bar to its side menu. A press on the menu
 * button opens the menu, openChanged flows back to the button, and a clicked entry makes a new
 * screen for the enclosing stack. Derived screens call setBody to fill the space below the bar.
 */
#include "widgets/admin_screen.h"

#include "widgets/AppBarPersonalizado.h"
#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/menu_toggle_button.h"
#include "widgets/screen_stack.h"
#include "widgets/side_menu.h"

#include <QVBoxLayout>

AdminScreen::AdminScreen(const QString &titulo, const QList<MenuEntry> &menuEntries, QWidget *parent)
    : QWidget(parent)
    , _menuEntries(menuEntries)
    , _appBar(new AppBarPersonalizado(titulo, this))
    , _sideMenu(new SideMenu(this))
{
    brand::fillBackground(this, brand::surface);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_appBar);
    layout->addStretch(1);

    // Entries go in by list order, because _openEntry uses the clicked index as a position in
    // _menuEntries.
    for (const MenuEntry &entry : _menuEntries)
        _sideMenu->addEntry(entry.label);
    connect(_appBar, &AppBarPersonalizado::menuPressed, _sideMenu, &SideMenu::open);
    // The menu button tells screen readers whether the menu is open, and takes the keyboard focus
    // back when it closes.
    MenuToggleButton *menuButton = _appBar->menuButton();
    menuButton->setMenuTitle(SideMenu::title());
    connect(_sideMenu, &SideMenu::openChanged, menuButton, [menuButton](bool open) {
        menuButton->setExpanded(open);
        if (!open)
            menuButton->setFocus(Qt::OtherFocusReason);
    });
    connect(menuButton, &MenuToggleButton::collapseRequested, _sideMenu, &SideMenu::close);
    connect(_sideMenu, &SideMenu::entryClicked, this, &AdminScreen::_openEntry);
}

void AdminScreen::setBody(QWidget *body)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (_body) {
        layout->replaceWidget(_body, body);
        delete _body;
    } else {
        // Index 1 is the place right after the title bar, where the body now goes.
        delete layout->takeAt(1); // the stretch that held the place
        layout->addWidget(body, 1);
    }
    _body = body;
    // A body created after the menu lies above it among the siblings, so the menu is lifted again.
    _sideMenu->raise();
}

void AdminScreen::_openEntry(int index)
{
    // Looked up at each click, and without a stack no screen is made.
    ScreenStack *stack = ScreenStack::of(this);
    if (!stack)
        return;
    stack->push(_menuEntries.at(index).makeScreen());
}

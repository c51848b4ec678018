/*
 * Presents the button to the accessibility framework as a menu item with one synthetic child,
 * whose name and visibility are read from the button whenever they are asked for. Requests come
 * back through doAction, which turns them into an animated click or into collapseRequested.
 * Nothing here opens or closes the menu: the reported state changes only when setExpanded is
 * called, which stores it and then raises the event.
 */
#include "widgets/menu_toggle_button.h"

#include "widgets/item_accessible.h"

#include <QAccessibleWidget>

namespace {

// The menu the button opens, as the button's child.
class MenuAccessible : public ItemAccessible {
public:
    explicit MenuAccessible(MenuToggleButton *button) : ItemAccessible(button) {}

    bool isValid() const override { return owner() != nullptr; }
    QAccessible::Role role() const override { return QAccessible::PopupMenu; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? button()->menuTitle() : QString();
    }
    QRect rect() const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // The validity test must come first: button() casts owner() unchecked, so with no owner
        // isExpanded() would be called on null.
        state.invisible = !isValid() || !button()->isExpanded();
        state.offscreen = state.invisible;
        return state;
    }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString &) override {}

private:
    MenuToggleButton *button() const { return static_cast<MenuToggleButton *>(owner()); }
};

class MenuToggleButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuToggleButtonAccessible(MenuToggleButton *button) : QAccessibleWidget(button, QAccessible::MenuItem) {}

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? _menuInterfaces.get(0, [this] { return new MenuAccessible(button()); }) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compares pointers, so it relies on _menuInterfaces giving the same object for key 0 on
        // each request.
        return child && child == this->child(0) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = button()->isExpanded();
        return state;
    }

    // Press opens the menu, as a click does; show-menu opens or closes it, which is how UI
    // Automation expands and collapses.
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &actionName) override
    {
        if (!button()->isEnabled())
            return;
        // With the menu open, show-menu asks for a collapse while press still clicks; with it
        // closed, both click. A disabled button ignores either.
        if (actionName == showMenuAction() && button()->isExpanded())
            emit button()->collapseRequested();
        else if (actionName == pressAction() || actionName == showMenuAction())
            button()->animateClick();
    }

private:
    MenuToggleButton *button() const { return static_cast<MenuToggleButton *>(widget()); }

    // Mutable so that the const child() can have the menu's interface made on demand.
    mutable ItemInterfaces<int> _menuInterfaces;
};

} // namespace

MenuToggleButton::MenuToggleButton(QWidget *parent) : QToolButton(parent)
{
    installAccessibleInterface<MenuToggleButton, MenuToggleButtonAccessible>();
}

void MenuToggleButton::setExpanded(bool expanded)
{
    if (_expanded == expanded)
        return;
    _expanded = expanded;
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true for a collapse too. The new
    // value is read through state(), which is why _expanded is stored before the event goes out.
    changed.expanded = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

#pragma once

#include <QString>
#include <QToolButton>

// The title bar's button that opens the side menu. It knows whether the menu is open, so that
// screen readers hear it as expanded or collapsed and can open and close the menu through it.
//
// Qt 6.4's UI Automation bridge offers the expand-and-collapse pattern only to a menu item whose
// first child is a popup menu (and to combo boxes and tree items), so the button shows itself to
// screen readers as such a menu item: its one child stands for the menu, named by the menu's
// title and invisible while the menu is closed.
class MenuToggleButton : public QToolButton {
    Q_OBJECT

public:
    explicit MenuToggleButton(QWidget *parent = nullptr);

    // The title screen readers give the menu the button opens.
    const QString &menuTitle() const { return _menuTitle; }
    void setMenuTitle(const QString &title) { _menuTitle = title; }

    bool isExpanded() const { return _expanded; }
    // Called as the menu opens and closes; tells screen readers of the change.
    void setExpanded(bool expanded);

signals:
    // A screen reader asked to close the open menu through the button.
    void collapseRequested();

private:
    QString _menuTitle;
    bool _expanded = false;
};

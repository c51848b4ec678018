#pragma once

// The side menu of an administration screen, used as a user does: the title bar's menu button
// slides it open, a click on an entry opens that entry's screen.

#include "widgets/AppBarPersonalizado.h"
#include "widgets/admin_screen.h"
#include "widgets/side_menu.h"

#include "support/lookup.h"

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>

inline QToolButton *menuButton(const AdminScreen *screen)
{
    return requireChild<QToolButton>(screen ? screen->appBar() : nullptr, QStringLiteral("menuButton"));
}

// Waits until the screen's menu has slid fully open; false when it does not within 5 seconds.
inline bool waitForOpenMenu(const AdminScreen *screen)
{
    return QTest::qWaitFor([screen] { return screen->sideMenu()->openness() == 1.0; }, 5000);
}

// Clicks the menu button and waits until the menu is fully open.
inline bool openSideMenu(const AdminScreen *screen)
{
    QToolButton *button = menuButton(screen);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return waitForOpenMenu(screen);
}

// The labels of the menu's entries, in their order.
inline QStringList sideMenuLabels(const AdminScreen *screen)
{
    QStringList labels;
    for (const QPushButton *entry : screen->sideMenu()->entries())
        labels << entry->text();
    return labels;
}

// The entry that shows that label.
inline QPushButton *sideMenuEntry(const AdminScreen *screen, const QString &label)
{
    for (QPushButton *entry : screen->sideMenu()->entries()) {
        if (entry->text() == label)
            return entry;
    }
    return lookup::fail("no side menu entry labelled \"" + label.toUtf8() + "\" in "
                            + lookup::describe(screen->sideMenu()) + " (it shows \""
                            + sideMenuLabels(screen).join(QStringLiteral("\", \"")).toUtf8() + "\")",
                        __FILE__, __LINE__);
}

// Opens the menu with the menu button and clicks the entry with that label.
inline bool chooseMenuEntry(const AdminScreen *screen, const QString &label)
{
    if (!openSideMenu(screen))
        return false;
    QPushButton *entry = sideMenuEntry(screen, label);
    if (!entry)
        return false;
    QTest::mouseClick(entry, Qt::LeftButton);
    return true;
}

#pragma once

// A screen's controls, found by their objectName and used as a user does: with the mouse.

#include "widgets/link_line.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

// The text field of that name on the screen, or nullptr.
inline QLineEdit *field(QWidget *screen, const QString &name)
{
    return screen->findChild<QLineEdit *>(name);
}

inline void clickButton(QWidget *screen, const QString &name)
{
    auto *button = screen->findChild<QPushButton *>(name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the link line of that name; the whole line is clickable.
inline void clickLink(QWidget *screen, const QString &name)
{
    auto *link = screen->findChild<LinkLine *>(name);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);
}

#pragma once

// A screen's controls, found by their objectName and used as a user does: with the mouse.

#include "widgets/link_line.h"

#include "support/lookup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

// The text field of that name on the screen.
inline QLineEdit *field(QWidget *screen, const QString &name)
{
    return requireChild<QLineEdit>(screen, name);
}

// Types the demo account's e-mail and password into the login screen's fields, as a user does.
inline void typeDemoCredentials(QWidget *login)
{
    QLineEdit *email = field(login, QStringLiteral("emailField"));
    QLineEdit *senha = field(login, QStringLiteral("senhaField"));
    if (!email || !senha)
        return;
    QTest::keyClicks(email, QStringLiteral("gestor@ulovant.com.br"));
    QTest::keyClicks(senha, QStringLiteral("ulovant123"));
}

inline void clickButton(QWidget *screen, const QString &name)
{
    if (auto *button = requireChild<QPushButton>(screen, name))
        QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the link line of that name; the whole line is clickable.
inline void clickLink(QWidget *screen, const QString &name)
{
    if (auto *link = requireChild<LinkLine>(screen, name))
        QTest::mouseClick(link, Qt::LeftButton);
}

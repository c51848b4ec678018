#pragma once

// Types text into a widget key by key, as a user would. QTest::keyClicks takes only ASCII; the
// forms here take Portuguese text, so other characters go as key events that carry their text.

#include <QString>
#include <QTest>

inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

#pragma once

// Picks a drop-down entry as a keyboard user does. The keyboard, not a click on the entry: a
// QComboBox takes a click that comes right after its list opens for the end of the click that
// opened it, and ignores it.

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

// Opens the list with a click, moves to the entry at index from the top and confirms it; true once
// the list has closed again.
inline bool pickComboEntry(QComboBox *combo, int index, int timeoutMs = 5000)
{
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *view = combo->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, timeoutMs))
        return false;
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    return QTest::qWaitFor([view] { return !view->isVisible(); }, timeoutMs);
}

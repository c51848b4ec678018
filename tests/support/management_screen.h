#pragma once

// The management screen's controls as a test reaches them, and choosing a location on it.

#include "widgets/ListaDeVagas.h"

#include "support/combo_pick.h"

#include <QComboBox>
#include <QString>
#include <QTest>
#include <QWidget>

inline QComboBox *locationField(const QWidget *screen)
{
    return screen->findChild<QComboBox *>(QStringLiteral("locationField"));
}

inline ListaDeVagas *grid(const QWidget *screen)
{
    return screen->findChild<ListaDeVagas *>(QStringLiteral("listaDeVagas"));
}

// Picks the location at that position once the drop-down has it, and waits until the grid shows
// the location's spaces. False when either does not happen within timeoutMs.
inline bool chooseLocation(const QWidget *screen, int index, int timeoutMs = 15000)
{
    QComboBox *combo = locationField(screen);
    ListaDeVagas *spaces = grid(screen);
    return QTest::qWaitFor([combo, index] { return combo->count() > index; }, timeoutMs) && pickComboEntry(combo, index)
           && QTest::qWaitFor([spaces] { return spaces->isVisible() && spaces->tileCount() > 0; }, timeoutMs);
}

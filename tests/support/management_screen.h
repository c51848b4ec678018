#pragma once

// The management screen's controls as a test reaches them, choosing a location on it and editing
// a tile through its dialog.

#include "widgets/ListaDeVagas.h"
#include "widgets/editar_vaga_dialog.h"

#include "support/combo_pick.h"
#include "support/lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QTest>
#include <QWidget>

#include <optional>

inline QComboBox *locationField(const QWidget *screen)
{
    return requireChild<QComboBox>(screen, QStringLiteral("locationField"));
}

inline ListaDeVagas *grid(const QWidget *screen)
{
    return requireChild<ListaDeVagas>(screen, QStringLiteral("listaDeVagas"));
}

// Picks the location at that position once the drop-down has it, and waits until the grid shows
// the location's spaces. False when either does not happen within timeoutMs.
inline bool chooseLocation(const QWidget *screen, int index, int timeoutMs = 15000)
{
    QComboBox *combo = locationField(screen);
    ListaDeVagas *spaces = grid(screen);
    if (!combo || !spaces)
        return false;
    return QTest::qWaitFor([combo, index] { return combo->count() > index; }, timeoutMs) && pickComboEntry(combo, index)
           && QTest::qWaitFor([spaces] { return spaces->isVisible() && spaces->tileCount() > 0; }, timeoutMs);
}

// The edit dialog open over the window, or nullptr.
inline EditarVagaDialog *editDialog(const QWidget *window)
{
    return window->findChild<EditarVagaDialog *>(QStringLiteral("editarVagaDialog"));
}

// Scrolls the tile's top to the top of the view (or as near as the bar goes) and clicks its box;
// returns the dialog it opens over the window (nullptr, the test failed, when there is no such tile
// or no dialog opens). Tiles need not be a whole number of pixels tall, so the tile's own place is
// asked for rather than a row count times a rounded height.
inline EditarVagaDialog *openTile(ListaDeVagas *lista, const QWidget *window, qsizetype index)
{
    if (!lista)
        return nullptr;
    if (index < 0 || index >= lista->tileCount())
        return lookup::fail("no tile " + QByteArray::number(index) + " in " + lookup::describe(lista) + ", which has "
                                + QByteArray::number(lista->tileCount()),
                            __FILE__, __LINE__);
    QScrollBar *bar = lista->verticalScrollBar();
    bar->setValue(bar->value() + lista->tileRect(index).top());
    const QRect cell = lista->tileRect(index);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), cell.top() + 40));
    return requireChild<EditarVagaDialog>(window, QStringLiteral("editarVagaDialog"));
}

// What an edit in the dialog changes; what is not given stays as the dialog shows it.
struct TileEdit {
    std::optional<int> typeIndex = std::nullopt;     // the entry of the type drop-down to pick
    std::optional<QString> floorText = std::nullopt; // typed over the floor field
    bool flipOccupied = false;                       // a click on the "Ocupada" box
};

// Opens the tile's dialog, makes the edit and presses "Salvar"; true once the dialog has closed.
inline bool editTile(ListaDeVagas *lista, const QWidget *window, qsizetype index, const TileEdit &change)
{
    EditarVagaDialog *editor = openTile(lista, window, index);
    if (!editor)
        return false;
    if (change.typeIndex) {
        auto *type = requireChild<QComboBox>(editor, QStringLiteral("typeField"));
        if (!type || !pickComboEntry(type, *change.typeIndex))
            return false;
    }
    if (change.floorText) {
        auto *floor = requireChild<QLineEdit>(editor, QStringLiteral("floorField"));
        if (!floor)
            return false;
        floor->selectAll();
        QTest::keyClick(floor, Qt::Key_Backspace);
        QTest::keyClicks(floor, *change.floorText);
    }
    if (change.flipOccupied) {
        auto *occupied = requireChild<QCheckBox>(editor, QStringLiteral("occupiedBox"));
        if (!occupied)
            return false;
        QTest::mouseClick(occupied, Qt::LeftButton);
    }
    auto *salvar = requireChild<QPushButton>(editor, QStringLiteral("salvarButton"));
    if (!salvar)
        return false;
    QTest::mouseClick(salvar, Qt::LeftButton);
    return QTest::qWaitFor([window] { return editDialog(window) == nullptr; }, 5000);
}

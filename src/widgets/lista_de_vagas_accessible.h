#pragma once

#include <QtGlobal>

class ListaDeVagas;

// The grid paints its tiles instead of making a widget per space, so screen readers learn of the
// tiles through these interfaces: the grid is a list whose children are the tiles in view, each a
// button named by its space's name, type and state, whose press opens the edit dialog.

// Makes the grid's interface known to the accessibility framework. Safe to call more than once.
void installListaDeVagasAccessibility();

// Tells screen readers that the tiles in view, or what they show, have changed.
void notifyTilesChanged(ListaDeVagas *grid);

// Tells screen readers that the keyboard now acts on that tile.
void notifyCurrentTile(ListaDeVagas *grid, qsizetype index);

#pragma once

// The grid paints its tiles instead of making a widget per space, so screen readers learn of the
// tiles through these interfaces: the grid is a list whose children are the tiles in view, each a
// button named by its space's name, type and state, whose press opens the edit dialog.
//
// The interfaces read the grid through TileGridAccess, which the grid implements, so this file
// does not depend on the grid's class: the grid includes it, not the other way round.

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <utility>

class QWidget;

// What the interfaces read of a grid of painted tiles, live, so they stay right across redraws.
// The widget that implements it is a QAbstractScrollArea that paints the tiles on its viewport.
class TileGridAccess {
public:
    virtual qsizetype tileCount() const = 0;
    // The tile's cell in viewport coordinates, whether in view or not.
    virtual QRect tileRect(qsizetype index) const = 0;
    // The tiles that intersect the viewport, as [first, last); empty when there are none.
    virtual std::pair<qsizetype, qsizetype> visibleTiles() const = 0;
    // The tile in words, for screen readers.
    virtual QString tileAccessibleName(qsizetype index) const = 0;
    // Acts on the tile as a click on it does.
    virtual void openTile(qsizetype index) = 0;
    // The tile the keyboard acts on, or -1.
    virtual qsizetype currentTile() const = 0;

protected:
    ~TileGridAccess() = default;
};

// Makes the interfaces known to the accessibility framework for every scroll area that implements
// TileGridAccess. Safe to call more than once.
void installTileGridAccessibility();

// Tells screen readers that the tiles in view, or what they show, have changed.
void notifyTilesChanged(QWidget *grid);

// Tells screen readers that the keyboard now acts on the tile at that position among the tiles
// in view.
void notifyCurrentTile(QWidget *grid, int visiblePosition);

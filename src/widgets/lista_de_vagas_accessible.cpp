/*
 * Presents a grid of painted tiles to screen readers as a list of buttons. The grid's interface
 * asks for the visible range on each call, numbers its children from the first visible tile, and
 * hands out tile interfaces that it makes once per tile index and keeps. A tile interface goes
 * back to the grid for its name, place and state, and passes a press on to openTile(). The notify
 * functions report changes in the other direction, from the grid to the screen reader.
 */
#include "widgets/lista_de_vagas_accessible.h"

#include "widgets/item_accessible.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>

namespace {

// A cast across to the interface the widget also implements. It gives null for a null widget and
// for one whose derived part is already destroyed, so callers check the result.
TileGridAccess *tileGridOf(QWidget *widget)
{
    return dynamic_cast<TileGridAccess *>(widget);
}

QWidget *viewportOf(QWidget *widget)
{
    return static_cast<QAbstractScrollArea *>(widget)->viewport();
}

// One tile. It holds the grid and the tile's position, and reads everything else live, so it
// stays right across redraws; it is invalid once its position lies beyond the grid's spaces.
class TileAccessible : public ItemAccessible {
public:
    TileAccessible(QWidget *grid, qsizetype index) : ItemAccessible(grid), _index(index) {}

    qsizetype index() const { return _index; }

    bool isValid() const override { return grid() && _index < grid()->tileCount(); }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? grid()->tileAccessibleName(_index) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The cell is in viewport coordinates while accessibility wants screen ones; only the
        // corner needs mapping, as the size stays the same.
        const QRect cell = grid()->tileRect(_index);
        return QRect(viewportOf(owner())->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // An invalid tile gets an empty range, which makes it offscreen below without touching the
        // grid.
        const auto [first, last] = isValid() ? grid()->visibleTiles() : std::pair<qsizetype, qsizetype>{0, 0};
        state.invisible = !isValid();
        // The end is exclusive: with the range [4, 10), tiles 4 and 9 are on screen and tile 10 is
        // not.
        state.offscreen = _index < first || _index >= last;
        state.focusable = true;
        state.focused = isValid() && owner()->hasFocus() && grid()->currentTile() == _index;
        state.disabled = isValid() && !owner()->isEnabled();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        // Checked again here because a screen reader may hold the interface after the grid has
        // shrunk or gone.
        if (actionName == pressAction() && isValid())
            grid()->openTile(_index);
    }

private:
    TileGridAccess *grid() const { return tileGridOf(owner()); }

    qsizetype _index;
};

// The list itself. Child numbers are positions among the visible tiles and shift as the grid
// scrolls, whereas a tile interface keeps its absolute index.
class TileGridAccessible : public QAccessibleWidget {
public:
    explicit TileGridAccessible(QWidget *grid) : QAccessibleWidget(grid, QAccessible::List) {}

    int childCount() const override
    {
        const auto [first, last] = visibleTiles();
        return int(last - first);
    }

    QAccessibleInterface *child(int index) const override
    {
        const auto [first, last] = visibleTiles();
        // With [4, 10) in view there are six children: child 0 is tile 4, child 5 is tile 9, and
        // child 6 gives null.
        if (index < 0 || first + index >= last)
            return nullptr;
        return tile(first + index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *tileChild = dynamic_cast<const TileAccessible *>(child);
        const auto [first, last] = visibleTiles();
        // The inverse of child(): with [4, 10) in view tile 7 is child 3, and a tile scrolled out
        // of view is no child at all.
        if (!tileChild || tileChild->index() < first || tileChild->index() >= last)
            return -1;
        return int(tileChild->index() - first);
    }

    // The tile the keyboard acts on while the grid has the focus, so that screen readers that ask
    // for the focused element (UI Automation does) find the tile rather than the whole grid.
    QAccessibleInterface *focusChild() const override
    {
        const TileGridAccess *tiles = grid();
        const auto [first, last] = visibleTiles();
        // A current tile of -1 or one out of view falls back to the widget's own answer.
        if (!tiles || !widget()->hasFocus() || tiles->currentTile() < first || tiles->currentTile() >= last)
            return QAccessibleWidget::focusChild();
        return tile(tiles->currentTile());
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint point = viewportOf(widget())->mapFromGlobal(QPoint(x, y));
        const auto [first, last] = visibleTiles();
        for (qsizetype i = first; i < last; ++i) {
            // A point between tiles matches none and gives null.
            if (grid()->tileRect(i).contains(point))
                return tile(i);
        }
        return nullptr;
    }

private:
    TileGridAccess *grid() const { return tileGridOf(widget()); }

    // None while the grid is being destroyed.
    std::pair<qsizetype, qsizetype> visibleTiles() const
    {
        const TileGridAccess *tiles = grid();
        return tiles ? tiles->visibleTiles() : std::pair<qsizetype, qsizetype>{0, 0};
    }

    QAccessibleInterface *tile(qsizetype index) const
    {
        // Keyed by tile index, not by visible position, so a tile scrolled away and back keeps the
        // same interface.
        return _tiles.get(index, [this, index] { return new TileAccessible(widget(), index); });
    }

    // Mutable because the const lookups above fill it on demand.
    mutable ItemInterfaces<qsizetype> _tiles;
};

} // namespace

void installTileGridAccessibility()
{
    static const bool installed = [] {
        // Recognises the grid by what it implements rather than by class name; null leaves the
        // object to other factories.
        QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
            auto *area = qobject_cast<QAbstractScrollArea *>(object);
            return area && tileGridOf(area) ? new TileGridAccessible(area) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyTilesChanged(QWidget *grid)
{
    // With no screen reader listening, the event would be wasted work.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(grid, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void notifyCurrentTile(QWidget *grid, int visiblePosition)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    // The same numbering child() uses: when [4, 10) is in view, tile 7 is announced as 3.
    event.setChild(visiblePosition);
    QAccessible::updateAccessibility(&event);
}

#include "widgets/lista_de_vagas_accessible.h"

#include "widgets/ListaDeVagas.h"
#include "widgets/item_accessible.h"

#include <QAccessibleWidget>

namespace {

// One tile. It holds the grid and the tile's position, and reads everything else live, so it
// stays right across redraws; it is invalid once its position lies beyond the grid's spaces.
class TileAccessible : public ItemAccessible {
public:
    TileAccessible(ListaDeVagas *grid, qsizetype index) : ItemAccessible(grid), _index(index) {}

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
        const QRect cell = grid()->tileRect(_index);
        return QRect(grid()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const auto [first, last] = isValid() ? grid()->visibleTiles() : std::pair<qsizetype, qsizetype>{0, 0};
        state.invisible = !isValid();
        state.offscreen = _index < first || _index >= last;
        state.focusable = true;
        state.focused = isValid() && grid()->hasFocus() && grid()->currentTile() == _index;
        state.disabled = isValid() && !grid()->isEnabled();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && isValid())
            grid()->openTile(_index);
    }

private:
    ListaDeVagas *grid() const { return static_cast<ListaDeVagas *>(owner()); }

    qsizetype _index;
};

class ListaDeVagasAccessible : public QAccessibleWidget {
public:
    explicit ListaDeVagasAccessible(ListaDeVagas *grid) : QAccessibleWidget(grid, QAccessible::List) {}

    int childCount() const override
    {
        const auto [first, last] = grid()->visibleTiles();
        return int(last - first);
    }

    QAccessibleInterface *child(int index) const override
    {
        const auto [first, last] = grid()->visibleTiles();
        if (index < 0 || first + index >= last)
            return nullptr;
        return tile(first + index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *tileChild = dynamic_cast<const TileAccessible *>(child);
        const auto [first, last] = grid()->visibleTiles();
        if (!tileChild || tileChild->index() < first || tileChild->index() >= last)
            return -1;
        return int(tileChild->index() - first);
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint point = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const auto [first, last] = grid()->visibleTiles();
        for (qsizetype i = first; i < last; ++i) {
            if (grid()->tileRect(i).contains(point))
                return tile(i);
        }
        return nullptr;
    }

private:
    ListaDeVagas *grid() const { return static_cast<ListaDeVagas *>(widget()); }

    QAccessibleInterface *tile(qsizetype index) const
    {
        return _tiles.get(index, [this, index] { return new TileAccessible(grid(), index); });
    }

    mutable ItemInterfaces<qsizetype> _tiles;
};

} // namespace

void installListaDeVagasAccessibility()
{
    installAccessibleInterface<ListaDeVagas, ListaDeVagasAccessible>();
}

void notifyTilesChanged(ListaDeVagas *grid)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(grid, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void notifyCurrentTile(ListaDeVagas *grid, qsizetype index)
{
    if (!QAccessible::isActive())
        return;
    const qsizetype first = grid->visibleTiles().first;
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild(int(index - first));
    QAccessible::updateAccessibility(&event);
}

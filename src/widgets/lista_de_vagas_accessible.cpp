#include "widgets/lista_de_vagas_accessible.h"

#include "widgets/ListaDeVagas.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// One tile. It holds the grid and the tile's position, and reads everything else live, so it
// stays right across redraws; it is invalid once its position lies beyond the grid's spaces.
class TileAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TileAccessible(ListaDeVagas *grid, qsizetype index) : _grid(grid), _index(index) {}

    qsizetype index() const { return _index; }

    bool isValid() const override { return _grid && _index < _grid->tileCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _grid ? _grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? _grid->tileAccessibleName(_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = _grid->tileRect(_index);
        return QRect(_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const auto [first, last] = isValid() ? _grid->visibleTiles() : std::pair<qsizetype, qsizetype>{0, 0};
        state.invisible = !isValid();
        state.offscreen = _index < first || _index >= last;
        state.focusable = true;
        state.focused = isValid() && _grid->hasFocus() && _grid->currentTile() == _index;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && isValid())
            _grid->openTile(_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<ListaDeVagas> _grid;
    qsizetype _index;
};

class ListaDeVagasAccessible : public QAccessibleWidget {
public:
    explicit ListaDeVagasAccessible(ListaDeVagas *grid) : QAccessibleWidget(grid, QAccessible::List) {}

    ~ListaDeVagasAccessible() override
    {
        for (QAccessible::Id id : std::as_const(_tiles))
            QAccessible::deleteAccessibleInterface(id);
    }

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

    // Interfaces are made on demand for the tiles a screen reader asks about and kept by the
    // accessibility cache until the grid goes.
    QAccessibleInterface *tile(qsizetype index) const
    {
        auto found = _tiles.constFind(index);
        if (found != _tiles.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *created = new TileAccessible(grid(), index);
        _tiles.insert(index, QAccessible::registerAccessibleInterface(created));
        return created;
    }

    mutable QHash<qsizetype, QAccessible::Id> _tiles;
};

QAccessibleInterface *listaDeVagasFactory(const QString &className, QObject *object)
{
    if (className == u"ListaDeVagas"_s && object && object->isWidgetType())
        return new ListaDeVagasAccessible(static_cast<ListaDeVagas *>(object));
    return nullptr;
}

} // namespace

void installListaDeVagasAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(listaDeVagasFactory);
        return true;
    }();
    Q_UNUSED(installed);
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

#include "widgets/drop_down_accessible.h"

#include "widgets/drop_down.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

bool listIsOpen(const DropDown *dropDown)
{
    return dropDown->view() && dropDown->view()->isVisible();
}

// One entry. It holds the drop-down and the entry's position and reads everything else live; it
// is invalid once its position names no entry.
class EntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    EntryAccessible(DropDown *dropDown, int index) : _dropDown(dropDown), _index(index) {}

    int index() const { return _index; }

    bool isValid() const override { return _dropDown && _index < _dropDown->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _dropDown ? _dropDown->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(_dropDown.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? _dropDown->itemText(_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    // Where the entry shows in the open list; nothing while the list is closed.
    QRect rect() const override
    {
        if (!isValid() || !listIsOpen(_dropDown))
            return {};
        QAbstractItemView *view = _dropDown->view();
        const QRect item = view->visualRect(view->model()->index(_index, _dropDown->modelColumn(), view->rootIndex()));
        return QRect(view->viewport()->mapToGlobal(item.topLeft()), item.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid();
        state.offscreen = !isValid() || !listIsOpen(_dropDown);
        state.selectable = true;
        state.selected = isValid() && _dropDown->currentIndex() == _index;
        state.disabled = isValid() && !_dropDown->isEnabled();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &actionName) override
    {
        if ((actionName == pressAction() || actionName == toggleAction()) && isValid())
            _dropDown->choose(_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<DropDown> _dropDown;
    int _index;
};

class DropDownAccessible : public QAccessibleWidget {
public:
    explicit DropDownAccessible(DropDown *dropDown) : QAccessibleWidget(dropDown, QAccessible::ComboBox) {}

    ~DropDownAccessible() override
    {
        for (QAccessible::Id id : std::as_const(_entries))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return dropDown()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= dropDown()->count())
            return nullptr;
        auto found = _entries.constFind(index);
        if (found != _entries.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *created = new EntryAccessible(dropDown(), index);
        _entries.insert(index, QAccessible::registerAccessibleInterface(created));
        return created;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *entry = dynamic_cast<const EntryAccessible *>(child);
        return entry && entry->parent() == this && entry->isValid() ? entry->index() : -1;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return dropDown()->currentText();
        return QAccessibleWidget::text(t);
    }

    // Setting the value to the text of an entry chooses that entry; any other text is ignored.
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        dropDown()->choose(dropDown()->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = listIsOpen(dropDown());
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if ((actionName != showMenuAction() && actionName != pressAction()) || !dropDown()->isEnabled())
            return;
        if (listIsOpen(dropDown()))
            dropDown()->hidePopup();
        else
            dropDown()->showPopup();
    }

private:
    DropDown *dropDown() const { return static_cast<DropDown *>(widget()); }

    // Interfaces are made on demand for the entries a screen reader asks about and kept by the
    // accessibility cache until the drop-down goes.
    mutable QHash<int, QAccessible::Id> _entries;
};

QAccessibleInterface *dropDownFactory(const QString &className, QObject *object)
{
    if (className == u"DropDown"_s && object && object->isWidgetType())
        return new DropDownAccessible(static_cast<DropDown *>(object));
    return nullptr;
}

} // namespace

void installDropDownAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(dropDownFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

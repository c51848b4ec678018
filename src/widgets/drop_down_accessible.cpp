/*
 * Presents a drop-down to the accessibility framework as a combo box with one child per entry. The
 * combo box's interface gets its children from _entries by index, passing a function that makes a
 * missing one. Both kinds of interface read the widget at each call instead of keeping texts or
 * states. An entry's action and a new value for the combo box both end in DropDown::choose(),
 * which checks the index and the enabled state.
 */
#include "widgets/drop_down_accessible.h"

#include "widgets/drop_down.h"
#include "widgets/item_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace {

bool listIsOpen(const DropDown *dropDown)
{
    return dropDown->view() && dropDown->view()->isVisible();
}

// One entry. It holds the drop-down and the entry's position and reads everything else live; it
// is invalid once its position names no entry.
class EntryAccessible : public ItemAccessible {
public:
    EntryAccessible(DropDown *dropDown, int index) : ItemAccessible(dropDown), _index(index) {}

    int index() const { return _index; }

    // The index is a position, not an identity: after the first of three entries is removed, index
    // 0 stands for the former second entry and index 2 is invalid.
    bool isValid() const override { return dropDown() && _index < dropDown()->count(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? dropDown()->itemText(_index) : QString();
    }

    // Where the entry shows in the open list; nothing while the list is closed.
    QRect rect() const override
    {
        if (!isValid() || !listIsOpen(dropDown()))
            return {};
        QAbstractItemView *view = dropDown()->view();
        // visualRect() answers in the viewport's coordinates, so the viewport, not the view, has
        // to map them to the screen. The model index uses the drop-down's own column and the
        // view's root, as the list itself does.
        const QRect item = view->visualRect(view->model()->index(_index, dropDown()->modelColumn(), view->rootIndex()));
        return QRect(view->viewport()->mapToGlobal(item.topLeft()), item.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid();
        // A closed list makes its entries offscreen but not invisible: they still exist and can be
        // chosen without opening it.
        state.offscreen = !isValid() || !listIsOpen(dropDown());
        state.selectable = true;
        state.selected = isValid() && dropDown()->currentIndex() == _index;
        state.disabled = isValid() && !dropDown()->isEnabled();
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &actionName) override
    {
        if ((actionName == pressAction() || actionName == toggleAction()) && isValid())
            dropDown()->choose(_index);
    }

private:
    DropDown *dropDown() const { return static_cast<DropDown *>(owner()); }

    int _index;
};

class DropDownAccessible : public QAccessibleWidget {
public:
    explicit DropDownAccessible(DropDown *dropDown) : QAccessibleWidget(dropDown, QAccessible::ComboBox) {}

    int childCount() const override { return dropDown()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= dropDown()->count())
            return nullptr;
        return _entries.get(index, [this, index] { return new EntryAccessible(dropDown(), index); });
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The cast gives null for a null child or another kind of interface. The parent check
        // keeps another drop-down's entry from being answered with its index here, and an entry
        // past the end gives -1.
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
        // findText() gives -1 when nothing matches, which choose() ignores. Case counts, and of
        // several entries with the same text the first is chosen.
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
        // Both actions do the same: they close an open list and open a closed one, and do nothing
        // while the drop-down is disabled.
        if ((actionName != showMenuAction() && actionName != pressAction()) || !dropDown()->isEnabled())
            return;
        if (listIsOpen(dropDown()))
            dropDown()->hidePopup();
        else
            dropDown()->showPopup();
    }

private:
    DropDown *dropDown() const { return static_cast<DropDown *>(widget()); }

    mutable ItemInterfaces<int> _entries;
};

} // namespace

void installDropDownAccessibility()
{
    installAccessibleInterface<DropDown, DropDownAccessible>();
}

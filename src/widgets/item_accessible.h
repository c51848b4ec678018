#pragma once

// What screen readers see of the items of a widget that makes no widget per item (the grid's
// tiles, a drop-down's entries): each item is an interface without object or children, a child
// of its widget's interface, that answers actions.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHash>
#include <QPointer>
#include <QWidget>

class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit ItemAccessible(QWidget *owner) : _owner(owner) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(_owner.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    // Null once the widget is gone.
    QWidget *owner() const { return _owner.data(); }

private:
    QPointer<QWidget> _owner;
};

// The item interfaces of one widget, made on demand for the items a screen reader asks about and
// kept by the accessibility cache until the widget's own interface goes.
template<typename Key>
class ItemInterfaces {
public:
    ItemInterfaces() = default;
    ItemInterfaces(const ItemInterfaces &) = delete;
    ItemInterfaces &operator=(const ItemInterfaces &) = delete;
    ~ItemInterfaces()
    {
        for (QAccessible::Id id : std::as_const(_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The interface of the item at key, made by make() the first time it is asked for.
    template<typename Make>
    QAccessibleInterface *get(Key key, Make make)
    {
        const auto found = _ids.constFind(key);
        if (found != _ids.constEnd())
            return QAccessible::accessibleInterface(*found);
        QAccessibleInterface *created = make();
        _ids.insert(key, QAccessible::registerAccessibleInterface(created));
        return created;
    }

private:
    QHash<Key, QAccessible::Id> _ids;
};

// Makes the accessibility framework describe every widget of class Widget by an Interface made
// from it. Safe to call any number of times.
template<typename Widget, typename Interface>
void installAccessibleInterface()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1StringView(Widget::staticMetaObject.className()) && object
                && object->isWidgetType())
                return new Interface(static_cast<Widget *>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

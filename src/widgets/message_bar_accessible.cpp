/*
 * Gives the bar an accessible interface that reads its name and value from currentText at each
 * query, so it holds no copy that could fall behind. The bar registers it from its constructor
 * through installMessageBarAccessibility, and calls announceMessage for each text once it is
 * visible.
 */
#include "widgets/message_bar_accessible.h"

#include "widgets/item_accessible.h"
#include "widgets/message_bar.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace {

class MessageBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MessageBarAccessible(MessageBar *bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return bar()->currentText();
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The class has two bases, and the value part need not start where the object does. The
        // cast picks the right address before the type is lost in the void pointer.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value is the message as text; the bar has no range and cannot be set.
    QVariant currentValue() const override { return bar()->currentText(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

private:
    MessageBar *bar() const { return static_cast<MessageBar *>(widget()); }
};

} // namespace

void installMessageBarAccessibility()
{
    installAccessibleInterface<MessageBar, MessageBarAccessible>();
}

void announceMessage(MessageBar *bar, const QString &shownText)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(bar, shownText);
    QAccessible::updateAccessibility(&event);
}

#pragma once

// What a screen reader is told: while an AccessibilityEvents lives, the platform's accessibility
// is switched on (as a screen reader's presence switches it on) and every accessibility event the
// client raises is recorded instead of going to the platform's bridge. One at a time.

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

class AccessibilityEvents {
public:
    // What is known of one event at the moment it is raised.
    struct Event {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;                 // the name of the object, or of the child the event is about
        QVariant value;               // ValueChanged: the value the event carries
        QAccessible::State changed{}; // StateChanged: which states changed
        QAccessible::State state{};   // the object's (or child's) state just after the change
    };

    AccessibilityEvents()
    {
        current() = this;
        QAccessible::installUpdateHandler(&AccessibilityEvents::record);
        platform()->setActive(true);
    }
    ~AccessibilityEvents()
    {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        current() = nullptr;
    }
    AccessibilityEvents(const AccessibilityEvents &) = delete;
    AccessibilityEvents &operator=(const AccessibilityEvents &) = delete;

    QList<Event> events;

    // The events of that type, in the order they were raised.
    QList<Event> ofType(QAccessible::Event type) const
    {
        QList<Event> found;
        for (const Event &event : events) {
            if (event.type == type)
                found << event;
        }
        return found;
    }

    // The texts of the value changes raised on widgets of that class, in order: for the message
    // bar, what a screen reader announces.
    QStringList valueChangesOf(const char *className) const
    {
        QStringList values;
        for (const Event &event : ofType(QAccessible::ValueChanged)) {
            if (event.object && event.object->inherits(className))
                values << event.value.toString();
        }
        return values;
    }

    // The names of the elements that were told to have the focus, in order.
    QStringList focusNames() const
    {
        QStringList names;
        for (const Event &event : ofType(QAccessible::Focus))
            names << event.name;
        return names;
    }

    void clear() { events.clear(); }

private:
    static AccessibilityEvents *&current()
    {
        static AccessibilityEvents *instance = nullptr;
        return instance;
    }

    static QPlatformAccessibility *platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

    static void record(QAccessibleEvent *event)
    {
        if (!current())
            return;
        QAccessibleInterface *iface = event->accessibleInterface();
        Event recorded;
        recorded.type = event->type();
        recorded.object = event->object();
        recorded.role = iface ? iface->role() : QAccessible::NoRole;
        recorded.name = iface ? iface->text(QAccessible::Name) : QString();
        if (event->type() == QAccessible::ValueChanged)
            recorded.value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
        if (event->type() == QAccessible::StateChanged)
            recorded.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
        if (iface)
            recorded.state = iface->state();
        current()->events << recorded;
    }
};

#pragma once

// Lookups of what a test acts on that fail the running test, naming what they looked for, instead
// of handing back a null pointer that crashes the whole test program.
//
// A lookup that finds nothing records a QtTest failure and returns nullptr. QtTest 6.4 ends the
// whole program on an exception, so nothing is thrown: the helper that looked returns at once with
// its own "nothing" (false, nullptr, an empty list) and never uses the missing object, and a test
// function stops at its QVERIFY of that result, or with STOP_IF_FAILED() before it uses a pointer a
// helper handed it. Only the test's first failure is recorded by a lookup, so a helper polled in a
// wait does not repeat it. Helpers that ask whether something is there, and that tests poll until
// it is or is not (editDialog, leaveQuestion, pushedOnto), keep answering nullptr without failing.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QByteArray>
#include <QDebug>
#include <QObject>
#include <QString>
#include <QTest>

#include <cstddef>

// Ends the test function when it, or a helper it called, has failed the test.
#define STOP_IF_FAILED()                                                                                               \
    do {                                                                                                               \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace lookup {

// The class and objectName of an object as a failure names it: QLineEdit "emailField".
inline QByteArray describe(const QObject *object)
{
    if (!object)
        return QByteArrayLiteral("nothing");
    const QByteArray className = object->metaObject()->className();
    return object->objectName().isEmpty() ? className : className + " \"" + object->objectName().toUtf8() + '"';
}

// Records the failure of the running test, unless it has already failed; returns nullptr. Outside
// a test (a benchmark's helpers) the message goes to the log, as QtTest would drop it.
inline std::nullptr_t fail(const QByteArray &message, const char *file, int line)
{
    if (!QTest::currentTestFunction())
        qWarning("%s (%s:%d)", message.constData(), file, line);
    else if (!QTest::currentTestFailed())
        QTest::qFail(message.constData(), file, line);
    return nullptr;
}

template<typename T>
QByteArray wanted(const QString &name)
{
    const QByteArray className = T::staticMetaObject.className();
    return name.isNull() ? className : className + " named \"" + name.toUtf8() + '"';
}

} // namespace lookup

// The child of that type and objectName (any name when none is given), found at any depth.
template<typename T>
T *requireChild(const QObject *parent, const QString &name = QString(), const char *file = __builtin_FILE(),
                int line = __builtin_LINE())
{
    if (!parent)
        return lookup::fail("no " + lookup::wanted<T>(name) + ": the object to look in is missing", file, line);
    if (T *found = parent->findChild<T *>(name))
        return found;
    return lookup::fail("no " + lookup::wanted<T>(name) + " inside " + lookup::describe(parent), file, line);
}

// The object as a T; what names the object in the failure ("the frame's top screen").
template<typename T>
T *requireCast(QObject *object, const char *what, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (T *cast = qobject_cast<T *>(object))
        return cast;
    return lookup::fail(QByteArray(what) + " is " + lookup::describe(object) + ", not a "
                            + T::staticMetaObject.className(),
                        file, line);
}

// What a screen reader reaches of the object.
inline QAccessibleInterface *requireAccessible(QObject *object, const char *file = __builtin_FILE(),
                                               int line = __builtin_LINE())
{
    if (!object)
        return lookup::fail("no accessible interface: the object is missing", file, line);
    if (QAccessibleInterface *found = QAccessible::queryAccessibleInterface(object))
        return found;
    return lookup::fail("no accessible interface for " + lookup::describe(object), file, line);
}

// The actions a screen reader can take on the element.
inline QAccessibleActionInterface *requireActions(QAccessibleInterface *element, const char *file = __builtin_FILE(),
                                                  int line = __builtin_LINE())
{
    if (!element)
        return lookup::fail("no accessible actions: the element is missing", file, line);
    if (QAccessibleActionInterface *actions = element->actionInterface())
        return actions;
    return lookup::fail("no accessible actions on \"" + element->text(QAccessible::Name).toUtf8() + "\" ("
                            + lookup::describe(element->object()) + ')',
                        file, line);
}

/*
 * Runs a named thread whose context object is the one handle callers need, both to post work and
 * to stop it.
 */
#include "common/own_thread.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>
#if QT_CONFIG(glib)
#include <QtCore/private/qeventdispatcher_unix_p.h>
#endif

QObject *startOwnThread(const QString &name, EventLoop loop)
{
    auto *thread = new QThread;
    thread->setObjectName(name);
#if QT_CONFIG(glib)
    // Set before start(), since a running thread already has its dispatcher.
    if (loop == EventLoop::QtOwn)
        thread->setEventDispatcher(new QEventDispatcherUNIX);
#else
    Q_UNUSED(loop) // Qt's own loop is the only one
#endif
    auto *context = new QObject;
    context->moveToThread(thread);
    thread->start();
    return context;
}

void stopOwnThread(QObject &context)
{
    // Call this from another thread: a thread cannot wait for itself.
    QThread *thread = context.thread();
    thread->quit();
    thread->wait(QDeadlineTimer(5000));
}

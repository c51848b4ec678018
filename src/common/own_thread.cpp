/*
 * Pairs a running thread with an object living on it, which is all a caller needs to stop it.
 */
#include "common/own_thread.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>

QObject *startOwnThread(const QString &name)
{
    auto *thread = new QThread;
    thread->setObjectName(name);
    auto *context = new QObject;
    context->moveToThread(thread);
    thread->start();
    return context;
}

void stopOwnThread(QObject &context)
{
    QThread *thread = context.thread();
    // Work already running finishes before the loop ends.
    thread->quit();
    thread->wait(QDeadlineTimer(5000));
}

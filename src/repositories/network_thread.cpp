#include "repositories/network_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

QThread *networkThread = nullptr;

void stopNetworkThread()
{
    networkThread->quit();
    // A call still under way stays where it is: the process is ending.
    networkThread->wait(QDeadlineTimer(5000));
}

} // namespace

QObject &networkThreadContext()
{
    static QObject *context = [] {
        networkThread = new QThread;
        networkThread->setObjectName(QStringLiteral("backend calls"));
        auto *object = new QObject;
        object->moveToThread(networkThread);
        networkThread->start();
        qAddPostRoutine(stopNetworkThread);
        return object;
    }();
    return *context;
}

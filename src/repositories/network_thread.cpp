#include "repositories/network_thread.h"

#include "common/own_thread.h"

#include <QCoreApplication>
#include <QString>

namespace {

void stopNetworkThread()
{
    // A call still under way stays where it is: the process is ending.
    stopOwnThread(networkThreadContext());
}

} // namespace

QObject &networkThreadContext()
{
    static QObject *context = [] {
        QObject *object = startOwnThread(QStringLiteral("backend calls"), EventLoop::QtOwn);
        qAddPostRoutine(stopNetworkThread);
        return object;
    }();
    return *context;
}

/*
 * Accepted sockets queue in arrival order with nothing reading them, so what a client sends waits
 * in its socket until release() pairs it with a new backend socket. From then on signal handlers
 * copy bytes both ways and pass on a disconnect from either side, which needs a running event
 * loop.
 */
#include "held_relay.h"

#include <QHostAddress>
#include <QObject>
#include <stdexcept>

HeldRelay::HeldRelay(quint16 targetPort) : _targetPort(targetPort)
{
    if (!_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("held relay: cannot listen on 127.0.0.1");
    // Kept because the server reports port 0 once closed, and listenAgain() needs the same number.
    _port = _server.serverPort();
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] { _accept(); });
}

HeldRelay::~HeldRelay()
{
    // Sockets are children of the server, which goes with this object.
    _server.close();
}

QString HeldRelay::baseUrl(const QString &scheme) const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(_port);
}

void HeldRelay::_accept()
{
    while (QTcpSocket *client = _server.nextPendingConnection())
        _held.append(client);
}

void HeldRelay::release(int index)
{
    // Later positions move down by one: after release(0) of three, the former 1 is the new 0.
    QTcpSocket *client = _held.takeAt(index);
    auto *backend = new QTcpSocket(client);
    // What the client sent while it was held, and everything after, goes on to the backend.
    QObject::connect(backend, &QTcpSocket::connected, client, [client, backend] { backend->write(client->readAll()); });
    // Bytes arriving before the backend connects stay in the client's buffer, and the connected
    // handler sends them.
    QObject::connect(client, &QTcpSocket::readyRead, backend, [client, backend] {
        if (backend->state() == QAbstractSocket::ConnectedState)
            backend->write(client->readAll());
    });
    QObject::connect(backend, &QTcpSocket::readyRead, client, [client, backend] { client->write(backend->readAll()); });
    QObject::connect(backend, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    QObject::connect(client, &QTcpSocket::disconnected, backend, [backend] { backend->disconnectFromHost(); });
    backend->connectToHost(QHostAddress::LocalHost, _targetPort);
}

void HeldRelay::drop(int index)
{
    _held.takeAt(index)->abort();
}

void HeldRelay::refuseConnections()
{
    _server.close();
}

bool HeldRelay::listenAgain()
{
    return _server.listen(QHostAddress::LocalHost, _port);
}

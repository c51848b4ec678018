/*
 * Listens on a free loopback port, collects the head of each client's request, records it, and
 * then refuses it with 405 or 407 or opens a socket to the target port and relays bytes both ways.
 * The host named in the request is recorded but plays no part in the connection. How far a client
 * has come is kept on its own socket, in the properties "head" and "tunnelled". Everything happens
 * in signal handlers, so the thread that made the proxy has to run its event loop.
 */
#include "connect_proxy.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <stdexcept>

namespace {

// Bytes flow both ways between the client and the backend until either side closes.
void tunnel(QTcpSocket *client, QTcpSocket *backend)
{
    // Each connection has the other socket as its context, so Qt drops it when either socket is
    // destroyed and no handler runs with a dangling pointer.
    QObject::connect(client, &QTcpSocket::readyRead, backend, [client, backend] { backend->write(client->readAll()); });
    QObject::connect(backend, &QTcpSocket::readyRead, client, [client, backend] { client->write(backend->readAll()); });
    QObject::connect(backend, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    QObject::connect(client, &QTcpSocket::disconnected, backend, [backend] { backend->disconnectFromHost(); });
}

} // namespace

ConnectProxy::ConnectProxy(quint16 targetPort, std::optional<QByteArray> requiredCredentials)
    : _targetPort(targetPort)
    , _requiredCredentials(std::move(requiredCredentials))
{
    // Port 0 lets the system choose a free port, which port() then reports.
    if (!_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("connect proxy: cannot listen on 127.0.0.1");
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] { _accept(); });
}

void ConnectProxy::_accept()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *client = _server.nextPendingConnection()) {
        // The head is read whole before anything is answered; the socket is the server's child.
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
            // This handler stays connected after the head. From then on it must leave the bytes in
            // the socket, where the tunnel reads them.
            if (client->property("tunnelled").toBool())
                return;
            // A head may arrive in pieces: "CONNECT a:443 HT" is kept in the property and joined
            // with the rest at the next signal.
            QByteArray head = client->property("head").toByteArray() + client->readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                client->setProperty("head", head);
                return;
            }
            // What follows the blank line already belongs to the tunnel; the 4 skips the
            // "\r\n\r\n" itself.
            const QByteArray early = head.mid(end + 4);
            head.truncate(end);
            // Recorded before it is judged, so refused requests are listed too.
            _heads.append(head);

            if (!head.startsWith("CONNECT ")) {
                client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            // Puts back the line end that truncate() took from the last header, so that the
            // credentials match as a whole line wherever the header stands.
            const QByteArray headers = head + "\r\n";
            if (_requiredCredentials
                && !headers.contains("\r\nProxy-Authorization: Basic " + _requiredCredentials->toBase64() + "\r\n")) {
                client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                              "Proxy-Authenticate: Basic realm=\"loopback\"\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            client->setProperty("tunnelled", true);
            auto *backend = new QTcpSocket(client);
            QObject::connect(backend, &QTcpSocket::connected, client, [client, backend, early] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                if (!early.isEmpty())
                    backend->write(early);
                tunnel(client, backend);
                // Bytes that came while the backend was connecting have had their signal already,
                // so they are fetched here, after the early ones to keep the order.
                if (client->bytesAvailable() > 0)
                    backend->write(client->readAll());
            });
            QObject::connect(backend, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
            backend->connectToHost(QHostAddress::LocalHost, _targetPort);
        });
    }
}

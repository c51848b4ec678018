#pragma once

// A loopback TCP relay in front of a backend that holds every new connection until the test lets
// it through, so a test can keep a request under way as long as it needs and decide in which order
// overlapping requests reach the backend. Bytes pass unchanged (TLS included); it runs on the
// test's own event loop.

#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class HeldRelay {
public:
    // Relays to 127.0.0.1:targetPort.
    explicit HeldRelay(quint16 targetPort);
    ~HeldRelay();
    HeldRelay(const HeldRelay &) = delete;
    HeldRelay &operator=(const HeldRelay &) = delete;

    // "<scheme>://127.0.0.1:<relay port>", no trailing "/".
    QString baseUrl(const QString &scheme = QStringLiteral("https")) const;

    // Connections accepted and not yet released or dropped, oldest first.
    int heldCount() const { return int(_held.size()); }
    // Lets the held connection at that position (0 = oldest) through to the backend.
    void release(int index = 0);
    // Closes the held connection at that position: its client sees the connection fail.
    void drop(int index = 0);
    // Stops listening, as a backend that went away: new connections are refused, those already
    // taken go on. listenAgain() takes connections again on the same port.
    void refuseConnections();
    bool listenAgain();

private:
    void _accept();

    quint16 _targetPort;
    quint16 _port = 0;
    QTcpServer _server;
    QList<QTcpSocket *> _held;
};

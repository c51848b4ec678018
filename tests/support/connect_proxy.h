#pragma once

// A loopback HTTP proxy of the tests' own that takes only CONNECT, as a corporate proxy does for
// https. Every host it is asked for is reached at 127.0.0.1:targetPort, so a client whose backend
// has a name no resolver knows can only reach it through this proxy. It keeps each request head it
// received, and can ask for Basic credentials (407) before it tunnels. Runs on the test's own
// event loop.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

#include <optional>

class ConnectProxy {
public:
    // requiredCredentials: "user:password" that a Proxy-Authorization header must carry, or none.
    explicit ConnectProxy(quint16 targetPort, std::optional<QByteArray> requiredCredentials = std::nullopt);
    ConnectProxy(const ConnectProxy &) = delete;
    ConnectProxy &operator=(const ConnectProxy &) = delete;

    quint16 port() const { return _server.serverPort(); }
    // Each request head received, first line and headers, in arrival order.
    const QList<QByteArray> &requestHeads() const { return _heads; }

private:
    void _accept();

    quint16 _targetPort;
    std::optional<QByteArray> _requiredCredentials;
    QTcpServer _server;
    QList<QByteArray> _heads;
};

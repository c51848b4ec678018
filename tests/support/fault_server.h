#pragma once

// A loopback server, plain or over TLS, that answers every whole request with the same raw bytes
// and then ends the connection the way the test asks: for answers that a well-behaved server does
// not give (broken off before the status line, inside the headers or the body, a TLS connection
// cut without close_notify, an answer that trickles). It listens on 127.0.0.1 on a free port and
// runs on the test's own event loop.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <memory>

class QTcpSocket;

// An HTTP/1.1 answer: the status line, further header lines (each ending in CRLF), Content-Length
// and the body.
inline QByteArray httpAnswer(const QByteArray &statusLine, const QByteArray &headers, const QByteArray &body)
{
    return statusLine + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

class FaultServer : public QObject {
public:
    enum class Transport { Plain, Tls };
    enum class Ending {
        Close,   // the bytes, then an orderly close: over TLS, close_notify before the TCP close
        Cut,     // the bytes, then the TCP connection dropped; over TLS without close_notify
        Trickle, // the bytes one at a time, tricklePeriodMs apart, then an orderly close
    };
    static constexpr int tricklePeriodMs = 100;

    // Over TLS it serves the test CA's certificate for 127.0.0.1 (support/test_tls.h).
    FaultServer(Transport transport, QByteArray response, Ending ending = Ending::Close);
    ~FaultServer() override;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", no trailing "/".
    QString baseUrl() const;
    int connections() const { return _connections; }
    // Connections the client still holds open.
    int openConnections() const { return int(_open.size()); }
    // The bytes of every whole request, in the order they arrived.
    const QList<QByteArray> &requests() const { return _requests; }
    // Bytes of the response written so far, over all connections.
    qint64 bytesSent() const { return _bytesSent; }

private:
    void _accept();
    void _onReadyRead(QTcpSocket *socket);
    void _answer(QTcpSocket *socket);
    void _trickle(QTcpSocket *socket);
    void _end(QTcpSocket *socket);
    void _forget(QTcpSocket *socket);

    Transport _transport;
    QByteArray _response;
    Ending _ending;
    std::unique_ptr<QTcpServer> _server;
    QHash<QTcpSocket *, QByteArray> _received;
    QList<QTcpSocket *> _open;
    QList<QByteArray> _requests;
    int _connections = 0;
    qint64 _bytesSent = 0;
};

/*
 * Accepts connections on a loopback port, gathers the bytes of each until a whole request is
 * there, then writes the one fixed response and ends the connection in the chosen way. The request
 * is not interpreted beyond finding its end, so its content has no effect on the answer. Buffers
 * are kept per socket and dropped when the request is complete or the client disconnects. All of
 * it runs in signal handlers on one thread, so the counters and lists need no lock.
 */
#include "fault_server.h"

#include "test_tls.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

bool isWholeRequest(const QByteArray &received)
{
    // Until the blank line has arrived, the length of the body cannot be known.
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // With the multiline option ^ matches at the start of each header line, not just at the start
    // of the text.
    static const QRegularExpression contentLength(u"^content-length:\\s*(\\d+)"_s,
                                                  QRegularExpression::CaseInsensitiveOption
                                                      | QRegularExpression::MultilineOption);
    const auto match = contentLength.match(QString::fromLatin1(received.left(headerEnd)));
    const qsizetype bodyLength = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    // With the blank line at offset 40 and Content-Length: 5, the request is whole at 49 bytes.
    // Without that header it is whole at the blank line.
    return received.size() >= headerEnd + 4 + bodyLength;
}

std::unique_ptr<QTcpServer> tlsServer()
{
    const backend_sim::TlsFiles files = TestTls::instance().trustedServer();
    QFile keyFile(QString::fromStdString(files.privateKeyFile));
    if (!keyFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("fault server: cannot read the TLS key");
    // The key is read as an EC key; a file that does not hold one gives a null key, which is
    // refused below.
    const QSslKey key(&keyFile, QSsl::Ec);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(QString::fromStdString(files.certificateFile));
    if (key.isNull() || chain.isEmpty())
        throw std::runtime_error("fault server: cannot load the TLS files");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // The client is not asked for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    return server;
}

} // namespace

FaultServer::FaultServer(Transport transport, QByteArray response, Ending ending)
    : _transport(transport)
    , _response(std::move(response))
    , _ending(ending)
    , _server(transport == Transport::Tls ? tlsServer() : std::make_unique<QTcpServer>())
{
    // Emitted once a connection is ready for use: over TLS, after the handshake.
    connect(_server.get(), &QTcpServer::pendingConnectionAvailable, this, &FaultServer::_accept);
    // With no port given the system chooses a free one, so baseUrl() is meaningful only after this
    // call.
    if (!_server->listen(QHostAddress::LocalHost))
        throw std::runtime_error("fault server: cannot listen on 127.0.0.1");
}

FaultServer::~FaultServer()
{
    // The sockets are children of this object and go with it.
    _server->close();
}

QString FaultServer::baseUrl() const
{
    return u"%1://127.0.0.1:%2"_s.arg(_transport == Transport::Tls ? u"https"_s : u"http"_s).arg(_server->serverPort());
}

void FaultServer::_accept()
{
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        ++_connections;
        _open.append(socket);
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { _forget(socket); });
        // Bytes may have arrived before readyRead was connected and would bring no signal of their
        // own. If there are none, this call only leaves an empty buffer.
        _onReadyRead(socket);
    }
}

void FaultServer::_onReadyRead(QTcpSocket *socket)
{
    QByteArray &received = _received[socket];
    received += socket->readAll();
    if (!isWholeRequest(received))
        return;
    // take() also removes the buffer, so a later request on the same socket starts empty. The
    // reference received is no longer valid after this line.
    _requests.append(_received.take(socket));
    _answer(socket);
}

void FaultServer::_answer(QTcpSocket *socket)
{
    if (_ending == Ending::Trickle) {
        _trickle(socket);
        return;
    }
    socket->write(_response);
    // Counts what was handed to the socket, which may not have left it yet.
    _bytesSent += _response.size();
    _end(socket);
}

void FaultServer::_trickle(QTcpSocket *socket)
{
    // As a child of the socket the timer goes with it, so the trickle stops when the client leaves
    // early.
    auto *timer = new QTimer(socket);
    timer->setInterval(tricklePeriodMs);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent = qsizetype(0)]() mutable {
        // The close takes a tick of its own: a response of 3 bytes goes out at about 100, 200 and
        // 300 ms and the connection closes at about 400 ms.
        if (sent == _response.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(_response.mid(sent, 1));
        ++sent;
        ++_bytesSent;
    });
    timer->start();
}

void FaultServer::_end(QTcpSocket *socket)
{
    if (_ending == Ending::Cut) {
        // Everything written reaches the system first; then the descriptor is closed under the
        // TLS layer, which therefore sends no close_notify.
        socket->flush();
        socket->abort();
        return;
    }
    // Closes only after the bytes still waiting in the socket have been written.
    socket->disconnectFromHost();
}

void FaultServer::_forget(QTcpSocket *socket)
{
    _open.removeOne(socket);
    _received.remove(socket);
    // This runs inside a signal of the socket itself, and abort() can raise it while _onReadyRead
    // is still on the stack, so the deletion waits for the event loop.
    socket->deleteLater();
}

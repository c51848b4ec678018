#include "repositories/direct_reply.h"

#include "common/fresh_memory.h"
#include "platform/memory_tuning.h"

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <new>

using namespace Qt::StringLiterals;

namespace {

// How much of a body not received into a download buffer is held before it is read: beyond it
// the socket is left unread, and the server waits.
constexpr qint64 heldBytes = 4 * 1024 * 1024;
// What the socket reads from the system at a time, and holds decrypted. Kept below the size from
// which the allocator maps each block apart (returnLargeBlocksWhenFreed): a block mapped afresh for
// every read would have the system fault in and clear its pages each time, which took a large
// body's receiving from the wire's pace to three times it.
constexpr qint64 socketBufferBytes = 192 * 1024;
// The most bytes taken from the socket at a time outside a download buffer.
constexpr qint64 takenBytes = 256 * 1024;

QByteArray hostHeaderOf(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return host;
}

QByteArray targetOf(const QUrl &url)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    return target;
}

bool isSetHere(const QByteArray &name)
{
    for (const char *own : {"host", "content-length", "connection"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QNetworkReply::NetworkError replyErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

DirectReply::DirectReply(const QNetworkRequest &request, const QByteArray &method, QByteArray body, QObject *parent)
    : QNetworkReply(parent)
    , _method(method)
    , _requestBody(std::move(body))
{
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    const QUrl url = request.url();
    if (url.scheme() == u"https") {
        auto *socket = new QSslSocket;
        _socket.reset(socket);
        QSslConfiguration configuration = socket->sslConfiguration();
        configuration.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
        socket->setSslConfiguration(configuration);
        connect(socket, &QSslSocket::encrypted, this, &DirectReply::_send);
    } else {
        _socket = std::make_unique<QTcpSocket>();
        connect(_socket.get(), &QTcpSocket::connected, this, &DirectReply::_send);
    }
    _socket->setProxy(QNetworkProxy::NoProxy);
    _socket->setReadBufferSize(socketBufferBytes);
    connect(_socket.get(), &QTcpSocket::readyRead, this, &DirectReply::_receiveSoon);
    connect(_socket.get(), &QTcpSocket::errorOccurred, this, &DirectReply::_onSocketError);
    connect(_socket.get(), &QTcpSocket::disconnected, this, &DirectReply::_onClosed);

    // From the event loop, as Qt starts its own requests: whatever the connection does then, its
    // caller has connected to the reply's signals by the time it is told.
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            if (isFinished())
                return;
            if (auto *socket = qobject_cast<QSslSocket *>(_socket.get()))
                socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
            else
                _socket->connectToHost(url.host(), quint16(url.port(80)));
        },
        Qt::QueuedConnection);
}

DirectReply::~DirectReply()
{
    if (_socket)
        _socket->disconnect(this);
}

void DirectReply::_send()
{
    const QNetworkRequest sent = request();
    QByteArray head = _method + ' ' + targetOf(sent.url()) + " HTTP/1.1\r\nHost: " + hostHeaderOf(sent.url()) + "\r\n";
    for (const QByteArray &name : sent.rawHeaderList()) {
        if (!isSetHere(name))
            head += name + ": " + sent.rawHeader(name) + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(_requestBody.size()) + "\r\nConnection: close\r\n\r\n";
    _socket->write(head + std::exchange(_requestBody, {}));
}

// The socket signals every 4 KiB it decrypts; one read at the event loop's next turn takes all
// that has been decrypted by then, and tells the reader once.
void DirectReply::_receiveSoon()
{
    if (_readQueued)
        return;
    _readQueued = true;
    QMetaObject::invokeMethod(this, &DirectReply::_receive, Qt::QueuedConnection);
}

void DirectReply::_receive()
{
    _readQueued = false;
    if (_reading == Reading::Head)
        _readHead();
    if (_reading == Reading::Body) {
        if (_downloadBuffer)
            _readIntoDownloadBuffer();
        else
            _readFramed();
    }
    // What arrived before the close is read first: it may end the answer. Bytes held back until
    // the reader takes what it has are read from readData on.
    if (_closed && _reading != Reading::Ended && _socket->bytesAvailable() == 0)
        _endAtClose();
}

void DirectReply::_readHead()
{
    while (_reading == Reading::Head && _socket->bytesAvailable() > 0) {
        const QByteArray bytes = _socket->read(Http1HeadReader::maxHeadBytes);
        qsizetype used = 0;
        switch (_headReader.read(bytes, used)) {
        case Http1HeadReader::Outcome::NeedMore: break;
        case Http1HeadReader::Outcome::Done: _onHeadRead(QByteArrayView(bytes).sliced(used)); break;
        case Http1HeadReader::Outcome::Malformed:
            _fail(ProtocolFailure, u"A resposta do servidor não é uma resposta HTTP válida"_s);
            break;
        case Http1HeadReader::Outcome::TooLong:
            _fail(ProtocolFailure, u"O cabeçalho da resposta do servidor passa do limite de %1 KiB"_s.arg(
                                       Http1HeadReader::maxHeadBytes / 1024));
            break;
        }
    }
}

void DirectReply::_onHeadRead(QByteArrayView bodyBytes)
{
    const Http1Head &head = _headReader.head();
    // Refused before its status is told: the answer as a whole does not parse, so the failure is
    // this one and not a body cut short.
    _framing = framingOf(head, _method);
    if (_framing.kind == Http1Framing::Kind::Malformed) {
        _fail(ProtocolFailure, u"A resposta do servidor anuncia um tamanho inválido"_s);
        return;
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, head.status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, head.reason);
    for (const auto &[name, value] : head.headers) {
        if (!hasRawHeader(name))
            setRawHeader(name, head.header(name));
    }
    const QVariant maxDownloadBuffer = request().attribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute);
    if (_framing.kind == Http1Framing::Kind::Length && maxDownloadBuffer.isValid()
        && _framing.length <= maxDownloadBuffer.toLongLong()) {
        const auto bytes = std::size_t(std::max<qint64>(_framing.length, 1));
        char *buffer = new (std::nothrow) char[bytes];
        if (buffer) {
            _downloadBuffer = QSharedPointer<char>(buffer, [](char *held) { delete[] held; });
            setAttribute(QNetworkRequest::DownloadBufferAttribute, QVariant::fromValue(_downloadBuffer));
            // The buffer's pages are given their memory on other threads while the body arrives,
            // ahead of the reads that fill it from the front; it is held until they are done.
            if (backPagesBesideWriters())
                (void)QtConcurrent::run([held = _downloadBuffer, bytes] { backInParallel(held.data(), bytes); });
        }
    }
    _reading = Reading::Body;
    emit metaDataChanged();
    if (_reading != Reading::Body)
        return; // the reader has aborted the reply
    if (_framing.kind == Http1Framing::Kind::None) {
        _finishWhole();
        return;
    }
    if (!bodyBytes.isEmpty())
        _takeBody(bodyBytes);
    if (_reading == Reading::Body && _bodyIsWhole())
        _finishWhole();
}

void DirectReply::_readIntoDownloadBuffer()
{
    qint64 read = 0;
    while (_bodyBytes < _framing.length) {
        const qint64 got = _socket->read(_downloadBuffer.data() + _bodyBytes, _framing.length - _bodyBytes);
        if (got <= 0)
            break;
        _bodyBytes += got;
        read += got;
    }
    if (read > 0)
        emit readyRead();
    if (_reading == Reading::Body && _bodyIsWhole())
        _finishWhole();
}

void DirectReply::_readFramed()
{
    while (_reading == Reading::Body && _buffered() < heldBytes && _socket->bytesAvailable() > 0) {
        qint64 wanted = takenBytes;
        if (_framing.kind == Http1Framing::Kind::Length)
            wanted = std::min(wanted, _framing.length - _bodyBytes);
        const QByteArray bytes = _socket->read(wanted);
        if (bytes.isEmpty())
            break;
        _takeBody(bytes);
        if (_reading == Reading::Body && _bodyIsWhole())
            _finishWhole();
    }
}

void DirectReply::_takeBody(QByteArrayView bytes)
{
    const qint64 before = _buffered();
    switch (_framing.kind) {
    case Http1Framing::Kind::Length: {
        const QByteArrayView taken = bytes.first(std::min<qint64>(bytes.size(), _framing.length - _bodyBytes));
        if (_downloadBuffer)
            std::memcpy(_downloadBuffer.data() + _bodyBytes, taken.data(), std::size_t(taken.size()));
        else
            _pending.append(taken);
        _bodyBytes += taken.size();
        break;
    }
    case Http1Framing::Kind::UntilClose:
        _pending.append(bytes);
        _bodyBytes += bytes.size();
        break;
    case Http1Framing::Kind::Chunked: {
        qsizetype used = 0;
        const ChunkedBody::Outcome outcome = _chunks.read(bytes, used, [this](QByteArrayView data) {
            _pending.append(data);
            _bodyBytes += data.size();
        });
        if (outcome == ChunkedBody::Outcome::Malformed) {
            _fail(ProtocolFailure, u"A resposta do servidor veio em partes malformadas"_s);
            return;
        }
        if (outcome == ChunkedBody::Outcome::Ended)
            _chunksEnded = true;
        break;
    }
    case Http1Framing::Kind::None:
    case Http1Framing::Kind::Malformed: return;
    }
    if (_buffered() > before)
        emit readyRead();
}

bool DirectReply::_bodyIsWhole() const
{
    switch (_framing.kind) {
    case Http1Framing::Kind::Length: return _bodyBytes == _framing.length;
    case Http1Framing::Kind::Chunked: return _chunksEnded;
    case Http1Framing::Kind::None: return true;
    case Http1Framing::Kind::UntilClose:
    case Http1Framing::Kind::Malformed: return false;
    }
    return false;
}

void DirectReply::_onSocketError()
{
    if (_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        _onClosed();
        return;
    }
    if (_reading == Reading::Ended)
        return;
    QString text = _socket->errorString();
    if (_socket->error() == QAbstractSocket::SslHandshakeFailedError)
        text = u"SSL handshake failed: "_s + text;
    _fail(replyErrorOf(_socket->error()), text);
}

void DirectReply::_onClosed()
{
    _closed = true;
    _receive();
}

void DirectReply::_endAtClose()
{
    if (_reading == Reading::Body && _framing.kind == Http1Framing::Kind::UntilClose)
        _finishWhole();
    else
        _fail(RemoteHostClosedError, u"A conexão com o servidor foi encerrada"_s);
}

void DirectReply::_endConnection()
{
    _reading = Reading::Ended;
    // Closed from the event loop: this may run inside one of the socket's own signals.
    _socket->disconnect(this);
    _socket.release()->deleteLater();
}

void DirectReply::_finishWhole()
{
    _endConnection();
    setFinished(true);
    emit finished();
}

void DirectReply::_fail(NetworkError error, const QString &text)
{
    if (_reading == Reading::Ended)
        return;
    _endConnection();
    setError(error, text);
    setFinished(true);
    emit errorOccurred(error);
    emit finished();
}

void DirectReply::abort()
{
    if (_reading == Reading::Ended)
        return;
    QNetworkReply::close();
    _fail(OperationCanceledError, u"Operation canceled"_s);
}

qint64 DirectReply::_buffered() const
{
    return _downloadBuffer ? _bodyBytes - _readFromDownload : _pending.size() - _pendingRead;
}

qint64 DirectReply::bytesAvailable() const
{
    return isOpen() ? QNetworkReply::bytesAvailable() + _buffered() : 0;
}

qint64 DirectReply::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, _buffered());
    if (_downloadBuffer) {
        std::memcpy(data, _downloadBuffer.data() + _readFromDownload, std::size_t(count));
        _readFromDownload += count;
        return count;
    }
    std::memcpy(data, _pending.constData() + _pendingRead, std::size_t(count));
    _pendingRead += qsizetype(count);
    if (_pendingRead == _pending.size()) {
        _pending.clear();
        _pendingRead = 0;
    }
    // The socket was left unread while the held bytes were at their most.
    if (_reading == Reading::Body && _socket->bytesAvailable() > 0)
        _receiveSoon();
    return count;
}

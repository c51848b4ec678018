#pragma once

#include "repositories/http1_answer.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QSharedPointer>

#include <memory>

class QTcpSocket;

// A reply received over a connection of its own, on the thread it is made on: HTTP/1.1 over TLS
// or plain TCP, with no proxy in between.
//
// Qt's own replies are received on Qt's network thread, which hands each piece that TLS decrypts
// (4 KiB) over to the reply's thread in an event of its own: for a body of a hundred megabytes it
// is that hand-over, not the bytes, that sets the pace. Here the bytes are read where they are
// decrypted.
//
// Towards its reader it behaves as Qt's replies do for the requests this client sends: the
// status, reason and headers are in once metaDataChanged is emitted; readyRead tells of more of
// the body; an answer that ends before its end (the connection closed inside the headers, the
// body shorter than announced, a chunk that does not parse) finishes with an error; abort()
// finishes it at once. A request with QNetworkRequest::MaximumDownloadBufferSizeAttribute has a
// body of announced length within that size received into one buffer, offered as
// QNetworkRequest::DownloadBufferAttribute. The answer's status makes no error of its own: it is
// for the caller to read. Nothing is sent again, nothing is signed on to, nothing is redirected.
class DirectReply : public QNetworkReply {
public:
    // Sends `method` with `body` to the request's URL (http or https). The request's raw headers
    // go out as they are, with Host, Content-Length and Connection: close.
    DirectReply(const QNetworkRequest &request, const QByteArray &method, QByteArray body, QObject *parent = nullptr);
    ~DirectReply() override;

    void abort() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    enum class Reading { Head, Body, Ended };

    void _send();
    void _receiveSoon();
    void _receive();
    void _readHead();
    // Each takes what the socket holds of the body, as far as the reader's buffer allows.
    void _readIntoDownloadBuffer();
    void _readFramed();
    // Takes bytes of the body as framed on the wire.
    void _takeBody(QByteArrayView bytes);
    void _onHeadRead(QByteArrayView bodyBytes);
    void _onSocketError();
    void _onClosed();
    void _endAtClose();
    void _endConnection();
    void _finishWhole();
    void _fail(NetworkError error, const QString &text);
    bool _bodyIsWhole() const;
    qint64 _buffered() const;

    QByteArray _method;
    QByteArray _requestBody;
    std::unique_ptr<QTcpSocket> _socket;
    Reading _reading = Reading::Head;
    Http1HeadReader _headReader;
    Http1Framing _framing;
    ChunkedBody _chunks;
    bool _chunksEnded = false;
    bool _closed = false; // by the server; what the socket holds may still be read
    bool _readQueued = false;
    // A body of announced length received into one buffer (the download buffer), or any other
    // received into `_pending` until read.
    QSharedPointer<char> _downloadBuffer;
    qint64 _readFromDownload = 0;
    QByteArray _pending;
    qsizetype _pendingRead = 0;
    qint64 _bodyBytes = 0; // of the body, as framed, received so far (in the download buffer, if any)
};

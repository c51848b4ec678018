#pragma once

#include <QByteArray>
#include <QIODevice>

// A request's body as the HTTP client reads it: once. Qt sends a request again by itself when its
// connection closes before the answer's headers have come, reading the body anew; this device
// cannot be read anew, so Qt ends the request with an error instead and a request reaches the
// server at most once, as nothing is retried. Send it with the request's Content-Length set and
// QNetworkRequest::DoNotBufferUploadDataAttribute, so that Qt reads it as it goes rather than
// keeping a copy it could send again.
class RequestBody : public QIODevice {
public:
    explicit RequestBody(QByteArray bytes);

    // Called once the answer's headers have come: the server has answered this very request, so
    // rewinding can no longer make Qt send it again. Qt rewinds on a 307 or 308 even when the
    // redirect is not followed, and fails the request when it cannot.
    void answerArrived() { _answered = true; }

    bool isSequential() const override { return true; }
    bool reset() override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _bytes;
    qsizetype _read = 0;
    bool _answered = false;
};

#pragma once

// The front server production puts before the backend: Debian's nginx, started by the test on a
// loopback port with a configuration of the test's own (TLS with the test CA's certificate,
// HTTP/2, gzip for JSON at level 1) and proxying to a loopback backend over plain HTTP. It runs
// as a child process, never as the system's service, and is stopped by its pid when the fixture
// goes. Its access log tells, for every request, the protocol the client spoke and whether the
// answer went out compressed.

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class FrontServer {
public:
    // One request as nginx logged it once its answer had gone out.
    struct LoggedRequest {
        QString protocol; // "HTTP/2.0", "HTTP/1.1"
        QString method;
        QString target;
        int status = 0;
        qint64 bodyBytesSent = 0; // as sent, compressed where it was
        double gzipRatio = 0;     // uncompressed over compressed size; 0 when sent uncompressed
    };

    // Proxies to the backend at upstreamBaseUrl ("http://127.0.0.1:<port>"); proxyDirectives go
    // beside proxy_pass, to make nginx misbehave as a test needs. Throws std::runtime_error, with
    // nginx's own words, when nginx cannot be started.
    explicit FrontServer(const QString &upstreamBaseUrl, const QString &proxyDirectives = {});
    ~FrontServer();
    FrontServer(const FrontServer &) = delete;
    FrontServer &operator=(const FrontServer &) = delete;

    // "https://127.0.0.1:<port>", no trailing "/".
    QString baseUrl() const;
    // Every request logged so far, oldest first.
    QList<LoggedRequest> loggedRequests() const;
    // nginx's error log: what it says of an upstream that failed.
    QString errorLog() const;

private:
    bool _start(const QString &upstreamBaseUrl, const QString &proxyDirectives);
    QString _path(const QString &name) const;

    QTemporaryDir _folder;
    std::unique_ptr<QProcess> _nginx;
    quint16 _port = 0;
};

/*
 * Runs a real nginx as a TLS and HTTP/2 front on loopback that passes each request to the given
 * upstream. The constructor returns only once the port accepts connections; each try picks a port,
 * writes a configuration into the temporary folder and starts the process on it. What nginx did is
 * learnt afterwards from the access and error logs in that folder, so the folder has to outlast
 * the process. The destructor stops nginx and waits for it.
 */
#include "front_server.h"

#include "test_tls.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A port free a moment ago; nginx binds it itself, so a start that finds it taken tries another.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("front server: no free loopback port");
    // The probe closes when it goes out of scope, which frees the port for nginx.
    return probe.serverPort();
}

// All the paths nginx writes to lie in the folder, so it needs no rights on the system's own
// directories. The access log has six fields parted by spaces, and loggedRequests() relies on
// their number and order. The last four values are filled in by a single arg() call, so a "%2"
// inside the directives would stay as it is.
QString configuration(const QString &folder, quint16 port, const QString &upstream, const QString &proxyDirectives)
{
    const backend_sim::TlsFiles tls = TestTls::instance().trustedServer();
    // One process, no master: stopping its pid stops all of it, and it runs as the test's own user.
    return uR"(master_process off;
daemon off;
pid %1/nginx.pid;
error_log %1/error.log info;
events { worker_connections 256; }
http {
    log_format front '$server_protocol $request_method $request_uri $status $body_bytes_sent $gzip_ratio';
    access_log %1/access.log front;
    client_body_temp_path %1/client-body;
    proxy_temp_path %1/proxy;
    fastcgi_temp_path %1/fastcgi;
    uwsgi_temp_path %1/uwsgi;
    scgi_temp_path %1/scgi;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:%2 ssl http2;
        ssl_certificate %3;
        ssl_certificate_key %4;
        ssl_protocols TLSv1.2 TLSv1.3;
        gzip on;
        gzip_types application/json;
        gzip_comp_level 1;
        location / {
            proxy_pass %5;
            proxy_http_version 1.1;
            %6
        }
    }
}
)"_s.arg(folder)
        .arg(port)
        .arg(QString::fromStdString(tls.certificateFile), QString::fromStdString(tls.privateKeyFile), upstream,
             proxyDirectives);
}

// A bare TCP connection, with no TLS handshake: it shows that something listens on the port, not
// that requests are answered.
bool accepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(200);
}

} // namespace

FrontServer::FrontServer(const QString &upstreamBaseUrl, const QString &proxyDirectives)
{
    if (!_folder.isValid())
        throw std::runtime_error("front server: no temporary folder");
    // When folders are given, only they are searched and not PATH, so nginx is found even if the
    // user's PATH lacks /usr/sbin.
    if (QStandardPaths::findExecutable(u"nginx"_s, {u"/usr/sbin"_s, u"/usr/bin"_s}).isEmpty())
        throw std::runtime_error("front server: nginx is not installed (scripts/install-deps installs it)");
    // The port may be taken between the probe and nginx's bind: a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Only a false result leads to another try; an exception from _start leaves the
        // constructor at once.
        if (_start(upstreamBaseUrl, proxyDirectives))
            return;
    }
    throw std::runtime_error("front server: nginx did not start: " + errorLog().toStdString());
}

FrontServer::~FrontServer()
{
    if (_nginx && _nginx->state() != QProcess::NotRunning) {
        // SIGTERM: nginx's fast shutdown.
        _nginx->terminate();
        // Waiting matters because nginx still writes into the folder until it ends. It gets 10 s
        // to stop by itself and is then killed.
        if (!_nginx->waitForFinished(10000)) {
            _nginx->kill();
            _nginx->waitForFinished(5000);
        }
    }
}

bool FrontServer::_start(const QString &upstreamBaseUrl, const QString &proxyDirectives)
{
    // Chosen anew for each try, so the configuration is written again as well.
    _port = freePort();
    QFile config(_path(u"nginx.conf"_s));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("front server: cannot write its configuration");
    config.write(configuration(_folder.path(), _port, upstreamBaseUrl, proxyDirectives).toUtf8());
    // Closing writes out what is still buffered, so nginx reads the complete file.
    config.close();

    _nginx = std::make_unique<QProcess>();
    // What nginx prints goes to the test's own output instead of being held in the QProcess.
    _nginx->setProcessChannelMode(QProcess::ForwardedChannels);
    const QString program = QStandardPaths::findExecutable(u"nginx"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
    // -e: the error log from the very start, before the configuration is read.
    _nginx->start(program, {u"-p"_s, _folder.path(), u"-c"_s, config.fileName(), u"-e"_s, _path(u"error.log"_s)});
    if (!_nginx->waitForStarted(10000))
        throw std::runtime_error("front server: cannot run nginx");
    // waitForStarted() tells only that the program runs. Whether it listens is found by trying to
    // connect, with a pause of 20 ms between tries.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (_nginx->state() == QProcess::NotRunning)
            return false;
        if (accepts(_port))
            return true;
        QThread::msleep(20);
    }
    throw std::runtime_error("front server: nginx did not listen within 20 s: " + errorLog().toStdString());
}

QString FrontServer::_path(const QString &name) const
{
    return _folder.filePath(name);
}

QString FrontServer::baseUrl() const
{
    // The address is the one nginx listens on, written as a number so that no name has to be
    // resolved.
    return u"https://127.0.0.1:%1"_s.arg(_port);
}

QList<FrontServer::LoggedRequest> FrontServer::loggedRequests() const
{
    QFile log(_path(u"access.log"_s));
    QList<LoggedRequest> requests;
    // No log yet means no requests, not an error.
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    const QList<QByteArray> lines = log.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // Skips the empty piece after the last line end, and any line that does not split into
        // exactly six fields.
        if (fields.size() != 6)
            continue;
        // For example "HTTP/2.0 GET /a 200 512 2.50" gives status 200, 512 body bytes and a ratio
        // of 2.5. nginx writes "-" when it did not compress the answer, which becomes 0.0.
        requests.append({.protocol = QString::fromLatin1(fields[0]),
                         .method = QString::fromLatin1(fields[1]),
                         .target = QString::fromLatin1(fields[2]),
                         .status = fields[3].toInt(),
                         .bodyBytesSent = fields[4].toLongLong(),
                         .gzipRatio = fields[5] == "-" ? 0.0 : fields[5].toDouble()});
    }
    return requests;
}

QString FrontServer::errorLog() const
{
    QFile log(_path(u"error.log"_s));
    // A log that cannot be opened gives an empty text, so the error messages above can be built
    // even when nginx never wrote one.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

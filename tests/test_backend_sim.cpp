#include "scripted_backend.h"

#include "support/test_tls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace backend_sim;

namespace {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct Answer {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray &name) const
    {
        for (const auto &[headerName, value] : headers) {
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    }
};

// One request through a QNetworkAccessManager of its own, as the application's calls make them.
// The target is taken as written, percent-encoding included.
Answer send(const std::string &baseUrl, const QByteArray &method, const QByteArray &target,
            const HeaderList &headers = {}, const QByteArray &body = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl::fromEncoded(QByteArray::fromStdString(baseUrl) + target, QUrl::StrictMode));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    Answer answer;
    answer.finished = reply->isFinished() || finished.wait(20000);
    answer.error = reply->error();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.headers = reply->rawHeaderPairs();
    answer.body = reply->readAll();
    return answer;
}

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

} // namespace

class TestBackendSim : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TestTls::instance();
    }

    void scriptedAnswerArrivesAsGiven_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<std::string>>("contentType");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("no Content-Type, bytes that are not UTF-8")
            << 200 << std::optional<std::string>() << QByteArray("{\"error\":\"n\xe3o\"}\xff\x00\x01", 17);
        // The library would compress exactly this media type for a client that accepts gzip.
        QTest::newRow("application/json, uncompressed")
            << 200 << std::optional<std::string>("application/json") << QByteArray(R"({"token":"abc"})");
        QTest::newRow("charset as written, error status")
            << 401 << std::optional<std::string>("Application/JSON; Charset=\"ISO-8859-1\"")
            << QByteArray("{\"error\":\"E-mail inv\xe1lido\"}");
        QTest::newRow("a 2xx other than 200") << 204 << std::optional<std::string>() << QByteArray();
        QTest::newRow("Content-Type with an empty body")
            << 400 << std::optional<std::string>("application/json; charset=utf-8") << QByteArray();
        QTest::newRow("text/plain given") << 500 << std::optional<std::string>("text/plain") << QByteArray("falha");
    }

    void scriptedAnswerArrivesAsGiven()
    {
        QFETCH(int, status);
        QFETCH(std::optional<std::string>, contentType);
        QFETCH(QByteArray, body);

        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({status, contentType, body.toStdString()});
        const Answer answer = send(backend.baseUrl(), "PUT", "/Login", {}, "{}");

        QVERIFY(answer.finished);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.header("Content-Type"), contentType ? std::optional(bytes(*contentType)) : std::nullopt);
        QCOMPARE(answer.header("Content-Encoding"), std::nullopt);
        QCOMPARE(answer.body, body);
    }

    void requestIsRecordedAsReceived_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("PATCH, percent-encoded query")
            << QByteArray("PATCH") << QByteArray("/ParkingSpace?id=a%26b%3Dc") << QByteArray(R"({"floor":1})");
        QTest::newRow("PUT, body bytes that are not UTF-8")
            << QByteArray("PUT") << QByteArray("/Login") << QByteArray("{\"email\":\"\xe9\"}\x00\xff", 15);
        QTest::newRow("POST, path with escapes")
            << QByteArray("POST") << QByteArray("/Location/list%2Fx?a=%C3%A9&b") << QByteArray("{}");
        QTest::newRow("GET, no body") << QByteArray("GET") << QByteArray("/imagens/premio.png") << QByteArray();
    }

    void requestIsRecordedAsReceived()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);

        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({201, std::nullopt, {}});
        const Answer answer = send(backend.baseUrl(), method, target,
                                   {{"Authorization", "Bearer t\xc3\xa9"}, {"X-Duas", "a"}}, body);
        QVERIFY(answer.finished);
        QCOMPARE(answer.status, 201);

        const auto requests = backend.requests();
        QCOMPARE(requests.size(), size_t(1));
        const ReceivedRequest &request = requests.front();
        QCOMPARE(bytes(request.method), method);
        QCOMPARE(bytes(request.target), target);
        QCOMPARE(bytes(request.body), body);
        QCOMPARE(request.header("authorization"), std::optional<std::string>("Bearer t\xc3\xa9"));
        QCOMPARE(request.header("X-DUAS"), std::optional<std::string>("a"));
        QCOMPARE(request.header("Host"), std::optional<std::string>(backend.baseUrl().substr(std::string("https://").size())));
        // Only what the client sent: no entries of the server library's own.
        QCOMPARE(request.header("REMOTE_ADDR"), std::nullopt);
        QCOMPARE(request.header("LOCAL_PORT"), std::nullopt);
        QVERIFY(request.clientPort > 0);
    }

    void answersAreUsedInOrderThenFailLoudly()
    {
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({200, "application/json", "[1]"});
        backend.enqueue({201, std::nullopt, "2"});

        QCOMPARE(send(backend.baseUrl(), "POST", "/a").body, QByteArray("[1]"));
        QCOMPARE(send(backend.baseUrl(), "POST", "/b").body, QByteArray("2"));
        const Answer unscripted = send(backend.baseUrl(), "POST", "/c");
        QCOMPARE(unscripted.status, 500);
        QVERIFY(unscripted.body.contains("\"error\""));

        QCOMPARE(backend.requests().size(), size_t(3));
        QCOMPARE(backend.requests().back().target, std::string("/c"));
        backend.clearRequests();
        QVERIFY(backend.requests().empty());
    }

    void untrustedCertificateIsRefused()
    {
        ScriptedBackend backend(TestTls::instance().untrustedServer());
        backend.enqueue({200, "application/json", "{}"});
        const Answer answer = send(backend.baseUrl(), "PUT", "/Login", {}, "{}");
        QVERIFY(answer.finished);
        QCOMPARE(answer.error, QNetworkReply::SslHandshakeFailedError);
        QVERIFY(backend.requests().empty());
    }

    void bothNamesOfTheTrustedServerAreAccepted()
    {
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({200, std::nullopt, "ok"});
        std::string viaName = backend.baseUrl();
        viaName.replace(viaName.find("127.0.0.1"), std::string("127.0.0.1").size(), "localhost");
        const Answer answer = send(viaName, "GET", "/");
        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.body, QByteArray("ok"));
    }
};

QTEST_MAIN(TestBackendSim)
#include "test_backend_sim.moc"

/*
 * Sends real requests over loopback to the two in-process test servers and checks that what
 * arrives, and what the servers record, is what was sent or scripted. The scripted server plays
 * queued answers and keeps a log of requests; its tests build a fresh one, queue answers first and
 * send afterwards. The demo server holds seeded parking data behind a bearer token and is shared
 * through one member, so tests on it rely on the reset that runs before them. Requests mostly go
 * through one blocking helper that returns a plain value, which the tests then compare with
 * expected bytes or with the server's own state.
 */
#include "demo_backend.h"
#include "scripted_backend.h"

#include "repositories/body_decoder.h"

#include "support/held_relay.h"
#include "support/test_tls.h"
#include "support/wire_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace backend_sim;
using namespace Qt::StringLiterals;

namespace {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// Copies what a test needs out of a reply, so the reply can be destroyed before the checks run. A
// status of 0 means that no HTTP status arrived, as after a failed handshake, and finished stays
// false when the wait ran out.
struct Answer {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;

    // Matches names without regard to case and returns the first hit. An absent header gives
    // nullopt, which tests tell apart from a header that is present but empty.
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
    // A new manager has no connections left from earlier requests, so each call connects afresh.
    // It is declared before the reply, and so is destroyed after it.
    QNetworkAccessManager manager;
    // The base URL ends at the port, so the target has to bring its own leading slash. Strict mode
    // refuses a malformed URL instead of repairing it, so a mistake in a target is not silently
    // mended.
    QNetworkRequest request(QUrl::fromEncoded(QByteArray::fromStdString(baseUrl) + target, QUrl::StrictMode));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    // The spy is attached after the request was started, which is why the reply's own state is
    // asked first below: a signal already emitted would be missed and the wait would run its full
    // 20 seconds. The wait spins the event loop that the client needs to make progress.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    Answer answer;
    answer.finished = reply->isFinished() || finished.wait(20000);
    answer.error = reply->error();
    // Without an HTTP response the attribute is an invalid variant, which converts to 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.headers = reply->rawHeaderPairs();
    answer.body = reply->readAll();
    return answer;
}

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

// A body that does not parse gives a null document, and so an empty object. Callers need no
// separate parse check: the key lookups they make next fail on the empty object.
QJsonValue json(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Gives the key lists one fixed order, so comparing two of them finds a missing or extra key while
// the order of members on the wire plays no part.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

const QByteArray jsonContentType = "application/json; charset=utf-8";
// Several tests depend on these values: the name "Vaga 77" and floor -2 are looked for after an
// update, and type 0 comes back as the text "Electric".
const QByteArray validUpdate = QByteArray::fromStdString(
    wire_json::update({.floor = -2, .parkingSpaceName = "Vaga 77", .parkingSpaceType = 0, .isOccupied = true}));

} // namespace

class TestBackendSim : public QObject {
    Q_OBJECT

    // The demo backend runs for the whole class and is reset before every test.
    std::unique_ptr<DemoBackend> _backend;

    // Reads the token from the backend at each call, so no test has to hold a copy of it.
    HeaderList authorized() const { return {{"Authorization", bytes("Bearer " + _backend->token())}}; }

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at test directories, away from the user's own. It comes first so
        // that whatever is set up next already gets the test locations.
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<DemoBackend>(TestTls::instance().trustedServer());
    }

    // Qt Test calls this before each data row as well as before each plain test, so request counts
    // start from 0 in every row.
    void init() { _backend->reset(); }

    void scriptedAnswerArrivesAsGiven_data()
    {
        QTest::addColumn<int>("status");
        // An empty optional means that no Content-Type is scripted, and the client must then see
        // none.
        QTest::addColumn<std::optional<std::string>>("contentType");
        QTest::addColumn<QByteArray>("body");

        // The length is given because the literal holds a zero byte: 15 bytes of JSON-like text
        // plus three more make 18. Without it the array would end before the zero, at 16 bytes.
        QTest::newRow("no Content-Type, bytes that are not UTF-8")
            << 200 << std::optional<std::string>() << QByteArray("{\"error\":\"n\xe3o\"}\xff\x00\x01", 18);
        // The library would compress exactly this media type for a client that accepts gzip.
        QTest::newRow("application/json, uncompressed")
            << 200 << std::optional<std::string>("application/json") << QByteArray(R"({"token":"abc"})");
        // Mixed case, quotes and a Latin-1 byte in the body show that neither the header nor the
        // text is normalised or converted on the way.
        QTest::newRow("charset as written, error status")
            << 401 << std::optional<std::string>("Application/JSON; Charset=\"ISO-8859-1\"")
            << QByteArray("{\"error\":\"E-mail inv\xe1lido\"}");
        // HTTP allows no content in a 204 answer, so this row's body has to be empty.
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

        // Each row has its own server, so its queue holds just the one answer and nothing is left
        // over from another row.
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({status, contentType, body.toStdString()});
        const Answer answer = send(backend.baseUrl(), "PUT", "/Login", {}, "{}");

        QVERIFY(answer.finished);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.header("Content-Type"), contentType ? std::optional(bytes(*contentType)) : std::nullopt);
        // Qt's client asks for gzip by default and unpacks it by itself, so the body comparison
        // alone would not notice compression. The missing header does show it.
        QCOMPARE(answer.header("Content-Encoding"), std::nullopt);
        QCOMPARE(answer.body, body);
    }

    void requestIsRecordedAsReceived_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");

        // Decoded, this id is "a&b=c". The recorded target has to keep %26 and %3D, since
        // unescaping them early would split the one parameter in two.
        QTest::newRow("PATCH, percent-encoded query")
            << QByteArray("PATCH") << QByteArray("/ParkingSpace?id=a%26b%3Dc") << QByteArray(R"({"floor":1})");
        // 13 bytes of text, then a zero byte and 0xff, make 15; the explicit length keeps the
        // bytes from the zero onward.
        QTest::newRow("PUT, body bytes that are not UTF-8")
            << QByteArray("PUT") << QByteArray("/Login") << QByteArray("{\"email\":\"\xe9\"}\x00\xff", 15);
        // %2F must stay escaped, or the path would gain a segment. The parameter "b" has no equals
        // sign and must not be given one.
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
        // The header value carries two bytes outside ASCII, which have to be recorded unchanged.
        // The lookups below use other letter cases than those sent.
        const Answer answer
            = send(backend.baseUrl(), method, target, {{"Authorization", "Bearer t\xc3\xa9"}, {"X-Duas", "a"}}, body);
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
        // Dropping the 8 characters of the scheme leaves host and port. The client puts the port
        // in Host because it is not the default one for https.
        const std::string authority = backend.baseUrl().substr(std::string("https://").size());
        QCOMPARE(request.header("Host"), std::optional(authority));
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
        // Both queued answers are used up by now. The third request gets a 500 with a JSON error,
        // so a test that sends more than it scripted sees a failure rather than a repeated answer.
        const Answer unscripted = send(backend.baseUrl(), "POST", "/c");
        QCOMPARE(unscripted.status, 500);
        QVERIFY(unscripted.body.contains("\"error\""));

        // The request without a scripted answer is logged as well, so the log holds three entries
        // and not two.
        QCOMPARE(backend.requests().size(), size_t(3));
        QCOMPARE(backend.requests().back().target, std::string("/c"));
        backend.clearRequests();
        QVERIFY(backend.requests().empty());
    }

    // A reader that takes the log gets each request once; with recording off nothing is kept,
    // while the demo backend still counts what it served.
    void logIsTakenOrNotKept()
    {
        // This test switches recording off, so it uses a server of its own and leaves the shared
        // one's setting alone.
        DemoBackend backend(TestTls::instance().trustedServer());
        // No Authorization header is sent, so the answer is 401. Refused requests are still logged
        // and counted.
        QCOMPARE(send(backend.baseUrl(), "POST", "/Location/list").status, 401);
        const std::vector<ReceivedRequest> taken = backend.takeRequests();
        QCOMPARE(taken.size(), size_t(1));
        QCOMPARE(taken.front().target, std::string("/Location/list"));
        QVERIFY(backend.takeRequests().empty());

        backend.setRecording(false);
        QCOMPARE(send(backend.baseUrl(), "POST", "/Location/list").status, 401);
        QVERIFY(backend.requests().empty());
        // The count covers both requests: neither taking the log nor turning recording off affects
        // it.
        QCOMPARE(backend.requestCount(DemoEndpoint::LocationList), 2);
    }

    // A request through the relay reaches the backend only once the test lets it through.
    void heldAnswerWaitsForTheRelease()
    {
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({201, std::nullopt, {}});
        // The relay needs only the backend's port, taken from its base URL. The client below is
        // given the relay's URL instead of the backend's.
        HeldRelay relay(quint16(QUrl(QString::fromStdString(backend.baseUrl())).port()));

        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(relay.baseUrl() + u"/ParkingSpace?id=1"_s));
        // The blocking helper cannot be used here, because it returns only once the reply has
        // finished and this test has to look at the request while it is held.
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, "PATCH", "{}"));
        // Waiting for the count to reach 1 proves that the request has arrived at the relay.
        // Without this step the next two checks could pass merely because nothing had been sent
        // yet.
        QTRY_COMPARE(relay.heldCount(), 1);
        QVERIFY(!reply->isFinished());
        QVERIFY(backend.requests().empty());

        // From here on the reply can finish, but only while the event loop runs, hence the
        // retrying check that follows.
        relay.release();
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(relay.heldCount(), 0);
        QCOMPARE(backend.requests().size(), size_t(1));
    }

    void untrustedCertificateIsRefused()
    {
        ScriptedBackend backend(TestTls::instance().untrustedServer());
        backend.enqueue({200, "application/json", "{}"});
        const Answer answer = send(backend.baseUrl(), "PUT", "/Login", {}, "{}");
        QVERIFY(answer.finished);
        // A refused handshake also finishes the reply, with an error instead of a status. The
        // empty log then shows that the request itself never got through, although an answer was
        // queued.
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

    void plainHttpServesPictures()
    {
        ScriptedBackend backend{ScriptedBackend::PlainHttp()};
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        QVERIFY(backend.baseUrl().rfind("http://127.0.0.1:", 0) == 0);
        // Zero bytes begin after the eighth byte, so the length of 16 is given to keep the rest.
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        backend.enqueue({200, "image/png", picture.toStdString()});
        const Answer answer = send(backend.baseUrl(), "GET", "/fotos/premio%201.png");
        QCOMPARE(answer.body, picture);
        QCOMPARE(answer.header("Content-Type"), std::optional<QByteArray>("image/png"));
        QCOMPARE(backend.requests().at(0).target, std::string("/fotos/premio%201.png"));
    }

    void login_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Left empty, it means that only the presence of an error text is checked, not its
        // wording.
        QTest::addColumn<QString>("error");

        QTest::newRow("demo account") << QByteArray(R"({"email":"gestor@ulovant.com.br","password":"ulovant123"})")
                                      << 200 << QString();
        QTest::newRow("wrong password") << QByteArray(R"({"email":"gestor@ulovant.com.br","password":"ulovant124"})")
                                        << 401 << QStringLiteral("E-mail ou senha inválidos");
        // The trailing space is enough for a 401: the address is compared as sent, without
        // trimming.
        QTest::newRow("e-mail with a space")
            << QByteArray(R"({"email":"gestor@ulovant.com.br ","password":"ulovant123"})") << 401
            << QStringLiteral("E-mail ou senha inválidos");
        // From here on the body lacks the expected shape, which gives 400. A well-formed body with
        // the wrong credentials gives 401 instead.
        QTest::newRow("password not a string")
            << QByteArray(R"({"email":"gestor@ulovant.com.br","password":123})") << 400 << QString();
        QTest::newRow("no e-mail") << QByteArray(R"({"password":"ulovant123"})") << 400 << QString();
        QTest::newRow("not JSON") << QByteArray("email=gestor") << 400 << QString();
    }

    void login()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);

        const Answer answer = send(_backend->baseUrl(), "PUT", "/Login", {{"Content-Type", jsonContentType}}, body);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.header("Content-Type"), std::optional(jsonContentType));
        const QJsonObject object = json(answer.body).toObject();
        if (status == 200) {
            // The whole key list is compared, so an additional member in the answer fails the test
            // too.
            QCOMPARE(sortedKeys(object), QStringList({u"email"_s, u"token"_s}));
            QCOMPARE(object[u"token"].toString().toStdString(), _backend->token());
            QCOMPARE(object[u"email"].toString(), QStringLiteral("gestor@ulovant.com.br"));
        } else {
            QVERIFY(object[u"error"].isString());
            if (!error.isEmpty())
                QCOMPARE(object[u"error"].toString(), error);
        }
        // Refused and malformed logins count as served requests, so the count is 1 in each row.
        QCOMPARE(_backend->requestCount(DemoEndpoint::Login), 1);
    }

    void bearerTokenIsRequired_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("authorization"); // empty: none sent; "<token>" stands for this run's token

        const QByteArray list = R"({"locationIds":[],"includeParkingSpaces":true})";
        // The header has to be exactly "Bearer", one space and the token, with case respected.
        // Each of the five values is tried on both endpoints, which gives ten rows.
        const QList<std::pair<const char *, QByteArray>> wrongAuthorizations = {{"none", {}},
                                                                                {"another token", "Bearer 0123"},
                                                                                {"lower-case scheme", "bearer <token>"},
                                                                                {"no scheme", "<token>"},
                                                                                {"two spaces", "Bearer  <token>"}};
        for (const auto &[what, value] : wrongAuthorizations) {
            QTest::addRow("list, %s", what) << QByteArray("POST") << QByteArray("/Location/list") << list << value;
            // The space exists and the body is valid, so the Authorization header is the only
            // thing left that can cause the refusal.
            QTest::addRow("update, %s", what)
                << QByteArray("PATCH") << QByteArray("/ParkingSpace?id=loc-1-s0001") << validUpdate << value;
        }
    }

    void bearerTokenIsRequired()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, authorization);

        HeaderList headers{{"Content-Type", jsonContentType}};
        // With an empty value no header is added at all, which is a different case from sending
        // one with no content. The placeholder is swapped for the real token here, when the row
        // runs.
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization.replace("<token>", bytes(_backend->token()))});
        // Taken before the request so that the last check can show that a refused update left the
        // space as it was.
        const auto before = _backend->space("loc-1-s0001");

        const Answer answer = send(_backend->baseUrl(), method, target, headers, body);
        QCOMPARE(answer.status, 401);
        QCOMPARE(json(answer.body).toObject(), QJsonObject({{u"error"_s, u"Token inválido"_s}}));
        QCOMPARE(_backend->space("loc-1-s0001"), before);
    }

    void locationListHasTheRecordShapes()
    {
        // An empty id list selects all locations, here four; naming one id returns just that one,
        // as the update test does.
        const Answer answer = send(_backend->baseUrl(), "POST", "/Location/list", authorized(),
                                   R"({"locationIds":[],"includeParkingSpaces":true})");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("Content-Type"), std::optional(jsonContentType));
        const QJsonArray locations = json(answer.body).toArray();
        QCOMPARE(locations.size(), 4);

        // The records' keys, as the tests write them.
        const QStringList locationKeys
            = sortedKeys(json(QByteArray::fromStdString(wire_json::location({}))).toObject());
        const QStringList spaceKeys = sortedKeys(json(QByteArray::fromStdString(wire_json::space({}))).toObject());
        QStringList names;
        int smallLocations = 0;
        for (const QJsonValue &value : locations) {
            const QJsonObject location = value.toObject();
            QCOMPARE(sortedKeys(location), locationKeys);
            QVERIFY(location[u"address"].isString());
            QVERIFY(location[u"hourlyParkingRate"].isDouble());
            const QJsonArray spaces = location[u"parkingSpaces"].toArray();
            QSet<QString> types;
            int occupied = 0;
            for (const QJsonValue &spaceValue : spaces) {
                const QJsonObject space = spaceValue.toObject();
                QCOMPARE(sortedKeys(space), spaceKeys);
                QVERIFY(space[u"id"].isString() && space[u"name"].isString() && space[u"type"].isString());
                QVERIFY(space[u"floor"].isDouble() && space[u"isOccupied"].isBool());
                types.insert(space[u"type"].toString());
                occupied += space[u"isOccupied"].toBool();
                names.append(space[u"name"].toString());
            }
            // The comparison respects case, so each location must contain both "Electric" and
            // "electric" next to the other two types, and no further spelling.
            QCOMPARE(types, QSet<QString>({u"Electric"_s, u"Combustion"_s, u"Pcd"_s, u"electric"_s}));
            // Each location needs at least one occupied and one free space.
            QVERIFY(occupied > 0 && occupied < spaces.size());
            // A location is either small, with 10 to 60 spaces, or has at least 5000; a size in
            // between fails. With four locations and exactly three small ones required below, one
            // large location remains.
            if (spaces.size() >= 10 && spaces.size() <= 60)
                ++smallLocations;
            else
                QVERIFY2(spaces.size() >= 5000, qPrintable(location[u"name"].toString()));
        }
        QCOMPARE(smallLocations, 3);
        // The names are gathered over all locations, so it does not matter which one holds them.
        // As plain text "Vaga 10" sorts before "Vaga 9", so the seed covers names whose text order
        // and number order differ.
        for (const QString &name : {u"Vaga 9"_s, u"Vaga 10"_s, u"Vaga 100"_s, u"A10"_s, u"B2"_s})
            QVERIFY2(names.contains(name), qPrintable(name));
    }

    // With gzip on, a body goes out gzipped to a client that accepts gzip (one that asks for it
    // itself gets it as it came), and as it is to any other; reset() turns gzip off again.
    void gzipGoesToWhoAcceptsIt_data()
    {
        QTest::addColumn<QByteArray>("accepted");
        QTest::addColumn<bool>("gzipOn");
        QTest::addColumn<bool>("gzipped");
        QTest::newRow("gzip on, gzip accepted") << "gzip, deflate"_ba << true << true;
        QTest::newRow("gzip on, identity only") << "identity"_ba << true << false;
        QTest::newRow("gzip off, gzip accepted") << "gzip, deflate"_ba << false << false;
    }

    void gzipGoesToWhoAcceptsIt()
    {
        QFETCH(QByteArray, accepted);
        QFETCH(bool, gzipOn);
        QFETCH(bool, gzipped);
        const QByteArray request = R"({"locationIds":[],"includeParkingSpaces":true})";
        HeaderList headers = authorized();
        // Setting this header by hand also turns off Qt's automatic unpacking, so the body read
        // later is the one that was on the wire. It must stay the last entry, because the second
        // request replaces it through back().
        headers.emplace_back("Accept-Encoding", "identity");
        // This uncompressed answer is the reference: the later body must equal it, directly or
        // after decoding.
        const Answer plain = send(_backend->baseUrl(), "POST", "/Location/list", headers, request);
        QCOMPARE(plain.status, 200);

        _backend->gzipAnswers(gzipOn);
        headers.back().second = accepted;
        const Answer answer = send(_backend->baseUrl(), "POST", "/Location/list", headers, request);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("Content-Encoding"), gzipped ? std::optional("gzip"_ba) : std::nullopt);
        if (!gzipped) {
            QCOMPARE(answer.body, plain.body);
            return;
        }
        QVERIFY(answer.body.size() < plain.body.size());
        BodyDecoder decoder;
        QByteArray decoded;
        QCOMPARE(decoder.decode(answer.body, decoded, plain.body.size()), BodyDecoder::Outcome::Decoded);
        // Checks that the gzip stream came to its end, so a body cut short does not pass.
        QVERIFY(decoder.ended());
        QCOMPARE(decoded, plain.body);

        // The headers still accept gzip at this point, which is what makes the missing
        // Content-Encoding below mean something.
        _backend->reset();
        QCOMPARE(send(_backend->baseUrl(), "POST", "/Location/list", headers, request).header("Content-Encoding"),
                 std::nullopt);
    }

    // The tests write the wire's JSON with wire_json, the demo backend with its own writer: the
    // bytes must be the same, or the tests would speak a dialect no backend sends.
    void answersAreWhatTheTestsWrite()
    {
        // Copies field by field between two separate structs, so a field added to the wire record
        // has to be added here as well.
        const auto spaceOf = [](const DemoSpace &space) {
            return wire_json::Space{.id = space.id,
                                    .floor = space.floor,
                                    .name = space.name,
                                    .isOccupied = space.isOccupied,
                                    .type = space.type};
        };
        std::vector<wire_json::Location> expected;
        // The expectation comes from the seed data, not from the running server. The two agree
        // because the server was reset just before this test.
        for (const DemoLocation &location : seededLocations()) {
            expected.push_back({.id = location.id,
                                .name = location.name,
                                .address = location.address,
                                .reservationGraceInMinutes = location.reservationGraceInMinutes,
                                .cancellationFeeRate = location.cancellationFeeRate,
                                .reservationFeeRate = location.reservationFeeRate,
                                .hourlyParkingRate = location.hourlyParkingRate});
            for (const DemoSpace &space : location.parkingSpaces)
                expected.back().parkingSpaces.push_back(spaceOf(space));
        }
        const Answer list = send(_backend->baseUrl(), "POST", "/Location/list", authorized(),
                                 R"({"locationIds":[],"includeParkingSpaces":true})");
        QCOMPARE(list.status, 200);
        // Compares raw bytes, so the order of locations, spaces and members counts, as does number
        // formatting. A failure says only that the bodies differ, not where.
        QVERIFY(list.body == QByteArray::fromStdString(wire_json::locationList(expected)));

        const Answer update
            = send(_backend->baseUrl(), "PATCH", "/ParkingSpace?id=loc-1-s0001", authorized(), validUpdate);
        QCOMPARE(update.status, 201);
        // The space is read back after the update, so the answer is compared with what the server
        // now stores, not with its earlier state.
        QCOMPARE(update.body, QByteArray::fromStdString(wire_json::space(spaceOf(*_backend->space("loc-1-s0001")))));
    }

    void updateChangesTheSpace()
    {
        const Answer answer
            = send(_backend->baseUrl(), "PATCH", "/ParkingSpace?id=loc-1-s0001", authorized(), validUpdate);
        QCOMPARE(answer.status, 201);
        // The values are in the order id, floor, name, occupied, type. The update sent type as the
        // number 0, while the record holds it as text.
        const DemoSpace expected{"loc-1-s0001", -2, "Vaga 77", true, "Electric"};
        QCOMPARE(_backend->space("loc-1-s0001"), std::optional(expected));

        const Answer list = send(_backend->baseUrl(), "POST", "/Location/list", authorized(),
                                 R"({"locationIds":["loc-1"],"includeParkingSpaces":true})");
        const QJsonArray locations = json(list.body).toArray();
        QCOMPARE(locations.size(), 1);
        const QJsonArray spaces = locations[0].toObject()[u"parkingSpaces"].toArray();
        // Looks the space up by id, so the test does not depend on its position in the list.
        const auto updated = std::find_if(spaces.begin(), spaces.end(), [](const QJsonValue &space) {
            return space.toObject()[u"id"].toString() == u"loc-1-s0001";
        });
        // Must come before the lines that use the iterator: on failure QVERIFY returns from the
        // test, so the end iterator is never dereferenced.
        QVERIFY(updated != spaces.end());
        QCOMPARE(updated->toObject()[u"name"].toString(), u"Vaga 77"_s);
        QCOMPARE(updated->toObject()[u"type"].toString(), u"Electric"_s);
    }

    void badUpdateChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");

        const QByteArray space = "/ParkingSpace?id=loc-2-s0003";
        // Bodies the client never sends: a valid one with bytes changed by hand, which are the point.
        const std::string valid
            = wire_json::update({.floor = 2, .parkingSpaceName = "B2", .parkingSpaceType = 1, .isOccupied = true});
        // Each use alters one detail of the valid body, for example "floor":2 into "floor":2.0.
        // The text to find has to match the writer's output exactly, without blanks around the
        // colon.
        const auto changed = [&valid](std::string_view from, std::string_view to) {
            return QByteArray::fromStdString(wire_json::replaced(valid, from, to));
        };
        // 2.0 equals 2 as a number but is still refused, so the check depends on how the number is
        // written and not just on its value.
        QTest::newRow("floor 2.0") << space << changed(R"("floor":2,)", R"("floor":2.0,)") << 400;
        QTest::newRow("floor as text") << space << changed(R"("floor":2,)", R"("floor":"2",)") << 400;
        QTest::newRow("type 3") << space << changed(R"("parkingSpaceType":1)", R"("parkingSpaceType":3)") << 400;
        QTest::newRow("type as text") << space << changed(R"("parkingSpaceType":1)", R"("parkingSpaceType":"Pcd")")
                                      << 400;
        QTest::newRow("occupied as 1") << space << changed(R"("isOccupied":true)", R"("isOccupied":1)") << 400;
        QTest::newRow("name missing") << space << changed(R"("parkingSpaceName":"B2",)", "") << 400;
        QTest::newRow("member of another name") << space << changed(R"("parkingSpaceName")", R"("name")") << 400;
        // Putting the member right after the opening brace keeps the JSON valid, so it is the
        // unknown member that is refused.
        QTest::newRow("extra member") << space << changed("{", R"({"id":"x",)") << 400;
        QTest::newRow("array") << space << QByteArray("[]") << 400;
        QTest::newRow("no id") << QByteArray("/ParkingSpace") << validUpdate << 400;
        // A missing id is a malformed request and gives 400, while an id that names no space gives
        // 404.
        QTest::newRow("unknown id") << QByteArray("/ParkingSpace?id=loc-9-s0001") << validUpdate << 404;
        // The bare ampersand ends the parameter, so the server sees the id "loc-2", which is a
        // location and not a space, hence 404.
        QTest::newRow("id cut at an unescaped &") << QByteArray("/ParkingSpace?id=loc-2&s0003") << validUpdate << 404;
    }

    void badUpdateChangesNothing()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);

        // A copy of the state before the request. Spaces of all locations are compared afterwards,
        // so a change to the wrong space would be noticed too.
        const auto before = _backend->locations();
        const Answer answer = send(_backend->baseUrl(), "PATCH", target, authorized(), body);
        QCOMPARE(answer.status, status);
        QVERIFY(json(answer.body).toObject()[u"error"].isString());
        // Compared before the loop, so the index taken from the old list is also valid in the new
        // one.
        QCOMPARE(_backend->locations().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            QVERIFY(_backend->locations()[i].parkingSpaces == before[i].parkingSpaces);
    }

    void plannedFailureHitsOnlyTheNthRequest()
    {
        send(_backend->baseUrl(), "PATCH", "/ParkingSpace?id=loc-1-s0002", authorized(), validUpdate);
        // The 2 counts from this call, not from the last reset. One update has already been
        // served, so the failure hits the second of the next three, for s0004, which is the third
        // overall.
        _backend->failRequest(DemoEndpoint::ParkingSpaceUpdate, 2, 503, "Serviço em manutenção");
        const auto seeded = _backend->space("loc-1-s0004");

        const QByteArray targets[]
            = {"/ParkingSpace?id=loc-1-s0003", "/ParkingSpace?id=loc-1-s0004", "/ParkingSpace?id=loc-1-s0005"};
        QList<int> statuses;
        for (const QByteArray &target : targets)
            statuses.append(send(_backend->baseUrl(), "PATCH", target, authorized(), validUpdate).status);
        QCOMPARE(statuses, QList<int>({201, 503, 201}));
        // The planned failure answers without applying the update, so the space keeps its seeded
        // values.
        QCOMPARE(_backend->space("loc-1-s0004"), seeded);
        QCOMPARE(_backend->space("loc-1-s0005")->name, std::string("Vaga 77"));
        // One update before the plan and three after it; the failed one is counted too. The other
        // endpoint has a counter of its own, which stays at 0.
        QCOMPARE(_backend->requestCount(DemoEndpoint::ParkingSpaceUpdate), 4);
        QCOMPARE(_backend->requestCount(DemoEndpoint::LocationList), 0);

        _backend->reset();
        QCOMPARE(_backend->requestCount(DemoEndpoint::ParkingSpaceUpdate), 0);
        QVERIFY(_backend->requests().empty());
        // Space numbers start at 1, so s0005 is at index 4. The update made above must be gone
        // after the reset.
        QCOMPARE(_backend->space("loc-1-s0005"), seededLocations()[0].parkingSpaces[4]);
    }
};

// Supplies main() with the application object that the network client needs. The generated moc
// code is included after it because the Q_OBJECT class is defined in a .cpp file and not in a
// header.
QTEST_MAIN(TestBackendSim)
#include "test_backend_sim.moc"

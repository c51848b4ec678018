// The client behind the front server production puts before its backend: Debian's nginx with
// TLS, HTTP/2 and gzip for JSON, proxying to a loopback backend. Every call behaves as it does
// without it, over HTTP/2 (the location list over HTTP/1.1, on a connection of its own) and with
// JSON answers compressed; a list that compresses more than 40 times loads; and what the front
// server says of itself (its 502 and 503 pages, a backend that dropped the connection) reaches the
// user with its status.

#include "app.h"
#include "pages/gerenciamentoDeReservas.h"
#include "platform/key_value_store.h"
#include "repositories/auth_repository.h"
#include "repositories/gerenciamentoDeReservasRepository.h"
#include "services/service_locator.h"
#include "services/storage_service.h"
#include "widgets/app_frame.h"
#include "widgets/message_bar.h"

#include "support/lookup.h"
#include "support/fault_server.h"
#include "support/front_server.h"
#include "support/management_screen.h"
#include "support/memory_store.h"
#include "support/task_wait.h"
#include "support/test_tls.h"

#include "demo_backend.h"
#include "demo_data.h"
#include "scripted_backend.h"

#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using backend_sim::DemoBackend;
using backend_sim::DemoEndpoint;
using backend_sim::ScriptedAnswer;
using backend_sim::ScriptedBackend;

namespace {

const QString wrapping = u"Exception: Erro na comunicação com a API: "_s;

// Compact JSON laid out as some backends answer: one member or element a line, indented by four
// blanks a level. Strings are copied as they are.
std::string prettyPrinted(const std::string &compact)
{
    std::string out;
    out.reserve(compact.size() * 2);
    int depth = 0;
    bool inString = false;
    const auto newLine = [&out, &depth] {
        out += '\n';
        out.append(std::size_t(depth) * 4, ' ');
    };
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        if (inString) {
            out += c;
            if (c == '\\')
                out += compact[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            out += c;
            break;
        case '{':
        case '[':
            out += c;
            ++depth;
            newLine();
            break;
        case '}':
        case ']':
            --depth;
            newLine();
            out += c;
            break;
        case ',':
            out += c;
            newLine();
            break;
        case ':': out += ": "; break;
        default: out += c;
        }
    }
    return out;
}

// One location whose spaces are the same three over and over, as a list that compresses very
// well; the client reads every one of them.
std::vector<backend_sim::DemoLocation> repeatingLocation(int spaces)
{
    static const char *const types[] = {"Electric", "Combustion", "Pcd"};
    backend_sim::DemoLocation location{.id = "l-1",
                                       .name = "Centro",
                                       .address = "Rua A, 1",
                                       .reservationGraceInMinutes = 15,
                                       .cancellationFeeRate = 10,
                                       .reservationFeeRate = 5,
                                       .hourlyParkingRate = 12};
    for (int i = 0; i < spaces; ++i) {
        const int n = i % 3;
        location.parkingSpaces.push_back({.id = "s-" + std::to_string(n),
                                          .floor = n,
                                          .name = "Vaga " + std::to_string(n + 1),
                                          .isOccupied = n == 0,
                                          .type = types[n]});
    }
    return {location};
}

std::size_t spaceCount(const std::vector<LocationModel> &locations)
{
    std::size_t spaces = 0;
    for (const LocationModel &location : locations)
        spaces += location.parkingSpaces().size();
    return spaces;
}

// The upstream of a row: a backend the test makes, and the front server before it.
struct Upstream {
    std::function<QString()> baseUrl;
    std::shared_ptr<void> keep; // the backend itself
};

} // namespace

Q_DECLARE_METATYPE(std::function<Upstream()>)
Q_DECLARE_METATYPE(std::shared_ptr<std::vector<backend_sim::DemoLocation>>)

class TestFrontServer : public QObject {
    Q_OBJECT

    std::shared_ptr<StorageService> _storage;

    void storeToken(const QString &token)
    {
        const auto saved = waitForTask(_storage->saveToken(token));
        QVERIFY2(saved.succeeded(), qPrintable(saved.failureText()));
    }

    // Requests go over HTTP/2, but for the location list's, which the client receives over a
    // connection of its own, in HTTP/1.1.
    static QString protocolOf(const FrontServer::LoggedRequest &request)
    {
        return request.target == u"/Location/list" ? u"HTTP/1.1"_s : u"HTTP/2.0"_s;
    }

    // Every request the front server logged went over its protocol and, where its answer was
    // JSON, compressed.
    static void requireProtocols(const FrontServer &front, int requests, bool compressed)
    {
        // nginx logs a request once its answer has gone, which may be just after the client has it.
        QTRY_COMPARE(front.loggedRequests().size(), requests);
        for (const FrontServer::LoggedRequest &request : front.loggedRequests()) {
            QCOMPARE(request.protocol, protocolOf(request));
            if (compressed)
                QVERIFY2(request.gzipRatio > 0, qPrintable(request.target));
        }
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TestTls::instance();
    }

    void init() { _storage = std::make_shared<StorageService>(std::make_shared<MemoryStore>()); }

    void loginThroughTheFrontServer()
    {
        DemoBackend backend(0);
        FrontServer front(QString::fromStdString(backend.baseUrl()));

        const auto login = waitForTask(
            AuthRepository(front.baseUrl() + u'/', _storage)
                .login(QString::fromLatin1(DemoBackend::demoEmail), QString::fromLatin1(DemoBackend::demoPassword)));
        QVERIFY2(login.succeeded(), qPrintable(login.failureText()));
        QCOMPARE(login.value->email(), QString::fromLatin1(DemoBackend::demoEmail));
        const auto token = waitForTask(_storage->getToken());
        QCOMPARE(token.value, std::optional(std::optional(QString::fromStdString(backend.token()))));

        requireProtocols(front, 1, true);
        QCOMPARE(front.loggedRequests()[0].method, u"PUT"_s);
        QCOMPARE(front.loggedRequests()[0].target, u"/Login"_s);
    }

    // Lists small and large come whole through the front server, compressed; so does one laid out
    // with blanks, which compresses more than 40 times (Qt would have cut it past 10 MiB).
    void locationListsLoad_data()
    {
        QTest::addColumn<std::shared_ptr<std::vector<backend_sim::DemoLocation>>>("locations");
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<double>("leastRatio");
        using Locations = std::vector<backend_sim::DemoLocation>;
        QTest::newRow("seeded") << std::make_shared<Locations>(backend_sim::seededLocations()) << false << 0.0;
        QTest::newRow("100,000 spaces") << std::make_shared<Locations>(backend_sim::locationsWithLargeOne(100000))
                                        << false << 0.0;
        QTest::newRow("150,000 spaces laid out, over 40 times compressed")
            << std::make_shared<Locations>(repeatingLocation(150000)) << true << 40.0;
    }
    void locationListsLoad()
    {
        QFETCH(std::shared_ptr<std::vector<backend_sim::DemoLocation>>, locations);
        QFETCH(bool, laidOut);
        QFETCH(double, leastRatio);

        std::string body = backend_sim::locationListJson(*locations);
        if (laidOut)
            body = prettyPrinted(body);
        ScriptedBackend backend{ScriptedBackend::PlainHttp{}};
        backend.enqueue({.status = 200,
                         .contentType = "application/json; charset=utf-8",
                         .sharedBody = std::make_shared<const std::string>(std::move(body))});
        FrontServer front(QString::fromStdString(backend.baseUrl()));
        storeToken(u"tok-123"_s);

        const auto list = waitForTask(ReservaRepository(front.baseUrl(), _storage).getLocations(), 120000);
        QVERIFY2(list.succeeded(), qPrintable(list.failureText()));
        QCOMPARE(list.value->size(), locations->size());
        std::size_t spaces = 0;
        for (const auto &location : *locations)
            spaces += location.parkingSpaces.size();
        QCOMPARE(spaceCount(*list.value), spaces);

        requireProtocols(front, 1, true);
        QVERIFY2(front.loggedRequests()[0].gzipRatio > leastRatio,
                 qPrintable(QString::number(front.loggedRequests()[0].gzipRatio)));
    }

    // The user's walk: the screen loads the list, a tile is edited in its dialog and "Salvar
    // Alterações" sends it; the backend has the new floor.
    void saveWalkThroughTheFrontServer()
    {
        DemoBackend backend(0);
        FrontServer front(QString::fromStdString(backend.baseUrl()));
        auto store = std::make_shared<MemoryStore>();
        setBaseUrlForTests(front.baseUrl());
        setupLocator([store] { return std::static_pointer_cast<ProtectedStore>(store); });
        KeyValueStore(*store).set("authToken", backend.token());

        auto app = std::make_unique<MyApp>();
        app->resize(1280, 800);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        auto *screen = new GerenciamentoDeReserva;
        app->frame()->push(screen);
        QVERIFY(chooseLocation(screen, 0, 30000));
        QVERIFY(editTile(grid(screen), app.get(), 0, {.floorText = u"7"_s}));
        auto *salvar = requireChild<QPushButton>(screen, u"salvarAlteracoesButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(app->frame()->messageBar()->currentText(), u"Alterações salvas com sucesso!"_s,
                                  30000);

        QCOMPARE(backend.requestCount(DemoEndpoint::ParkingSpaceUpdate), 1);
        const auto patch = backend.requests().back();
        QCOMPARE(patch.method, std::string("PATCH"));
        QVERIFY(patch.body.find("\"floor\":7") != std::string::npos);
        // Two loads (the screen's first and the choice) and the update.
        QTRY_COMPARE(front.loggedRequests().size(), 3);
        const QList<FrontServer::LoggedRequest> logged = front.loggedRequests();
        for (const FrontServer::LoggedRequest &request : logged)
            QCOMPARE(request.protocol, protocolOf(request));
        QCOMPARE(logged[2].method, u"PATCH"_s);
        QCOMPARE(logged[2].status, 201);
        QVERIFY(logged[0].gzipRatio > 0);
    }

    // What the front server answers of its own, a backend's refusal through it, and answers that
    // break off behind it, as the user reads them.
    void failuresThroughTheFrontServer_data()
    {
        QTest::addColumn<bool>("login"); // the call: the login, else the location list
        QTest::addColumn<std::function<Upstream()>>("upstream");
        QTest::addColumn<QString>("proxyDirectives");
        QTest::addColumn<QString>("expected"); // the whole text, or its start where it ends in "..."

        const auto scripted = [](ScriptedAnswer answer) {
            return std::function<Upstream()>([answer] {
                auto backend = std::make_shared<ScriptedBackend>(ScriptedBackend::PlainHttp{});
                backend->enqueue(answer);
                return Upstream{[backend] { return QString::fromStdString(backend->baseUrl()); }, backend};
            });
        };
        const auto faulty = [](QByteArray response) {
            return std::function<Upstream()>([response] {
                auto backend = std::make_shared<FaultServer>(FaultServer::Transport::Plain, response);
                return Upstream{[backend] { return backend->baseUrl(); }, backend};
            });
        };
        const QString notJson = u"Resposta não é JSON válido: ..."_s;

        QTest::newRow("refusal with an error member")
            << false
            << scripted({.status = 409,
                         .contentType = "application/json; charset=utf-8",
                         .body = R"({"error":"Sem acesso"})"})
            << QString() << wrapping + u"Exception: Erro ao obter localizações da API: Sem acesso"_s;
        QTest::newRow("503 page of HTML")
            << false
            << scripted({.status = 503,
                         .contentType = "text/html",
                         .body = "<html><body><h1>503 Service Temporarily Unavailable</h1></body></html>"})
            << QString() << wrapping + u"HTTP 503 Service Unavailable: "_s + notJson;
        // nginx answers its own 502 page when the backend closes without answering.
        QTest::newRow("backend drops the connection")
            << false << faulty({}) << QString() << wrapping + u"HTTP 502 Bad Gateway: "_s + notJson;
        // Once its headers have gone out, nginx ends an answer whose backend stopped inside the
        // body: over HTTP/1.1 it closes the connection inside the chunks, over HTTP/2 it resets
        // the stream.
        const QByteArray stopsInside
            = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n[{\"id\":"_ba;
        const QString interrupted = wrapping + u"A resposta do servidor foi interrompida antes do fim"_s;
        QTest::newRow("backend stops inside the body") << false << faulty(stopsInside) << QString() << interrupted;
        QTest::newRow("backend stops inside the body, login over HTTP/2")
            << true << faulty(stopsInside) << QString() << interrupted;
        // A body shorter than the length announced, ended as if whole: nginx forwards a body that
        // its close ends, under a length set by hand. Over HTTP/1.1 it sends that length beside
        // its chunks, which cannot both be right.
        const QByteArray endsAtClose = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n[]"_ba;
        const QString lengthByHand = u"gzip off; add_header Content-Length 1000 always;"_s;
        QTest::newRow("length beside chunks") << false << faulty(endsAtClose) << lengthByHand
                                              << wrapping + u"A resposta do servidor anuncia um tamanho inválido"_s;
        QTest::newRow("HTTP/2 body shorter than announced, login")
            << true << faulty(endsAtClose) << lengthByHand
            << wrapping + u"A resposta do servidor terminou com 2 de 1000 bytes anunciados"_s;
    }
    void failuresThroughTheFrontServer()
    {
        QFETCH(bool, login);
        QFETCH(std::function<Upstream()>, upstream);
        QFETCH(QString, proxyDirectives);
        QFETCH(QString, expected);
        const Upstream backend = upstream();
        FrontServer front(backend.baseUrl(), proxyDirectives);
        storeToken(u"tok-123"_s);

        QString failure;
        if (login) {
            const auto call = waitForTask(AuthRepository(front.baseUrl() + u'/', _storage)
                                              .login(QString::fromLatin1(DemoBackend::demoEmail),
                                                     QString::fromLatin1(DemoBackend::demoPassword)));
            QVERIFY(call.finished && call.failure);
            failure = call.failureText();
        } else {
            const auto call = waitForTask(ReservaRepository(front.baseUrl(), _storage).getLocations());
            QVERIFY(call.finished && call.failure);
            failure = call.failureText();
        }
        if (expected.endsWith(u"..."_s))
            QVERIFY2(failure.startsWith(expected.chopped(3)), qPrintable(failure));
        else
            QCOMPARE(failure, expected);
        requireProtocols(front, 1, false);
    }
};

QTEST_MAIN(TestFrontServer)
#include "test_front_server.moc"

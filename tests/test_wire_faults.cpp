// Answers that break off, TLS connections cut without close_notify, and answers that trickle, for
// each of the client's three calls, over plain HTTP and over TLS: every such call ends in its
// failure path, an accepted update stays accepted whatever follows its headers, and the window
// keeps working, and closes cleanly, while an answer trickles.

#include "app.h"
#include "models/ParkingSpaceModel.h"
#include "pages/gerenciamentoDeReservas.h"
#include "pages/login.h"
#include "repositories/auth_repository.h"
#include "repositories/gerenciamentoDeReservasRepository.h"
#include "services/service_locator.h"
#include "services/storage_service.h"
#include "widgets/app_frame.h"
#include "widgets/spinner.h"

#include "support/lookup.h"
#include "support/fault_server.h"
#include "support/memory_store.h"
#include "support/paint_counter.h"
#include "support/screen_controls.h"
#include "support/task_wait.h"
#include "support/test_tls.h"
#include "support/ui_client.h"
#include "support/wire_json.h"

#include "gzip_bytes.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Transport = FaultServer::Transport;
using Ending = FaultServer::Ending;

Q_DECLARE_METATYPE(Transport)
Q_DECLARE_METATYPE(Ending)

namespace {

enum class Call { Login, LocationList, Update };

const QString wrapping = u"Exception: Erro na comunicação com a API: "_s;
const QByteArray jsonType = "Content-Type: application/json; charset=utf-8\r\n"_ba;

const QByteArray loginBody = R"({"token":"tok-novo","email":"gestor@ulovant.com.br"})"_ba;
// One location with one space, every field as wire_json has it.
const QByteArray listBody
    = QByteArray::fromStdString(wire_json::locationList({{.parkingSpaces = {wire_json::Space{}}}}));
const QByteArray refusalBody = R"({"error":"Vaga em uso"})"_ba;

QByteArray statusLineOf(Call call, bool bodyIsRead)
{
    if (call != Call::Update)
        return "HTTP/1.1 200 OK"_ba;
    // The update reads no body of its 201: a broken body can only fail it on its error answer.
    return bodyIsRead ? "HTTP/1.1 409 Conflict"_ba : "HTTP/1.1 201 Created"_ba;
}

QByteArray bodyOf(Call call)
{
    switch (call) {
    case Call::Login: return loginBody;
    case Call::LocationList: return listBody;
    case Call::Update: return refusalBody;
    }
    return {};
}

// Where an answer breaks off, as the bytes the server writes before it ends the connection.
enum class Break {
    BeforeStatusLine,
    InsideStatusLine,
    InsideHeaders,
    InsideBodyWithLength,
    InsideChunkedBody,
    WholeBodyUntilClose, // no length announced: the close alone ends the body
};

QByteArray answerBrokenAt(Call call, Break at)
{
    const QByteArray body = bodyOf(call);
    switch (at) {
    case Break::BeforeStatusLine: return {};
    case Break::InsideStatusLine: return statusLineOf(call, false).left(11);
    case Break::InsideHeaders: return statusLineOf(call, false) + "\r\n" + jsonType + "Content-Le";
    case Break::InsideBodyWithLength:
        return httpAnswer(statusLineOf(call, true), jsonType, body).chopped(body.size() / 2);
    case Break::InsideChunkedBody:
        return statusLineOf(call, true) + "\r\n" + jsonType + "Transfer-Encoding: chunked\r\n\r\n"
               + QByteArray::number(body.size(), 16) + "\r\n" + body.left(body.size() / 2);
    case Break::WholeBodyUntilClose:
        return statusLineOf(call, true) + "\r\n" + jsonType + "Connection: close\r\n\r\n" + body;
    }
    return {};
}

QString nameOf(Call call)
{
    switch (call) {
    case Call::Login: return u"login"_s;
    case Call::LocationList: return u"location list"_s;
    case Call::Update: return u"update"_s;
    }
    return {};
}

constexpr Call everyCall[] = {Call::Login, Call::LocationList, Call::Update};

// A call's outcome, watched while the test goes on: the call may outlive the test's waits.
struct Watched {
    bool finished = false;
    QString failure; // the failure's text form; empty when the call succeeded
};

template<typename T>
QCoro::Task<> watch(QCoro::Task<T> call, std::shared_ptr<Watched> watched)
{
    try {
        co_await std::move(call);
    } catch (...) {
        watched->failure = textForm(std::current_exception());
    }
    watched->finished = true;
}

} // namespace

class TestWireFaults : public QObject {
    Q_OBJECT

    std::shared_ptr<StorageService> _storage;

    // Starts the call against the server at baseUrl; its outcome arrives in the returned record,
    // and the task must be kept until then.
    std::pair<QCoro::Task<>, std::shared_ptr<Watched>> start(Call call, const QString &baseUrl)
    {
        auto watched = std::make_shared<Watched>();
        return {watch(call, baseUrl, watched), watched};
    }

    QCoro::Task<> watch(Call call, const QString &baseUrl, std::shared_ptr<Watched> watched)
    {
        if (call == Call::Login)
            return ::watch(AuthRepository(baseUrl + u'/', _storage).login(u"gestor@ulovant.com.br"_s, u"ulovant123"_s),
                           std::move(watched));
        if (call == Call::LocationList)
            return ::watch(ReservaRepository(baseUrl, _storage).getLocations(), std::move(watched));
        const ParkingSpaceModel space(
            {.id = u"s-1"_s, .floor = 2, .name = u"Vaga 1"_s, .isOccupied = true, .type = u"Electric"_s});
        return ::watch(ReservaRepository(baseUrl, _storage).salvarAlteracoes(space), std::move(watched));
    }

    static void addColumns()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("response");
    }

    static void addRow(Transport transport, const char *what, Call call, Ending ending, const QByteArray &response)
    {
        const QString name = (transport == Transport::Tls ? u"tls "_s : u"plain "_s) + QString::fromLatin1(what)
                             + u", "_s + nameOf(call);
        QTest::newRow(qPrintable(name)) << transport << ending << call << response;
    }

    // Runs the row's call against a server that gives the row's answer, until the call ends, and
    // hands its outcome and what the server received to check.
    void runRow(const std::function<void(Call, const Watched &, const FaultServer &)> &check)
    {
        QFETCH(Transport, transport);
        QFETCH(Ending, ending);
        QFETCH(Call, call);
        QFETCH(QByteArray, response);

        FaultServer server(transport, response, ending);
        auto [task, watched] = start(call, server.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(watched->finished, 30000);
        check(call, *watched, server);
    }

    // The row's call against a server that gives the row's answer succeeds.
    void succeedsAgainstTheRow()
    {
        runRow([](Call, const Watched &watched, const FaultServer &) { QCOMPARE(watched.failure, QString()); });
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TestTls::instance();
    }

    void init()
    {
        auto store = std::make_shared<MemoryStore>();
        _storage = std::make_shared<StorageService>(store);
        const auto saved = waitForTask(_storage->saveToken(u"tok-123"_s));
        QVERIFY2(saved.succeeded(), qPrintable(saved.failureText()));
    }

    // Every answer that breaks off ends the call in its failure path, wrapped as a communication
    // failure, and the request went out once.
    void brokenAnswersFail_data()
    {
        addColumns();
        const std::pair<Break, const char *> closedAt[] = {
            {Break::BeforeStatusLine, "closed before the status line"},
            {Break::InsideStatusLine, "closed inside the status line"},
            {Break::InsideHeaders, "closed inside the headers"},
            {Break::InsideBodyWithLength, "closed inside a body with Content-Length"},
            {Break::InsideChunkedBody, "closed inside a chunked body"},
        };
        const std::pair<Break, const char *> cutAt[] = {
            {Break::InsideHeaders, "cut without close_notify inside the headers"},
            {Break::InsideBodyWithLength, "cut without close_notify inside a body with Content-Length"},
            {Break::InsideChunkedBody, "cut without close_notify inside a chunked body"},
            {Break::WholeBodyUntilClose, "cut without close_notify after a body read until the close"},
        };
        // Over TLS the client cannot tell whether close_notify came, so a body that only the close
        // ends is refused however the connection ended.
        const std::pair<Break, const char *> closedOverTls[] = {
            {Break::WholeBodyUntilClose, "closed with close_notify after a body read until the close"},
        };
        for (const Call call : everyCall) {
            for (const Transport transport : {Transport::Plain, Transport::Tls}) {
                for (const auto &[at, what] : closedAt)
                    addRow(transport, what, call, Ending::Close, answerBrokenAt(call, at));
            }
            for (const auto &[at, what] : cutAt)
                addRow(Transport::Tls, what, call, Ending::Cut, answerBrokenAt(call, at));
            for (const auto &[at, what] : closedOverTls)
                addRow(Transport::Tls, what, call, Ending::Close, answerBrokenAt(call, at));
        }
    }
    void brokenAnswersFail()
    {
        runRow([](Call call, const Watched &watched, const FaultServer &server) {
            QVERIFY2(watched.failure.startsWith(wrapping), qPrintable(watched.failure));
            // Nothing is retried: a second location list or update would be a second request.
            if (call == Call::Login)
                QVERIFY(!server.requests().isEmpty());
            else
                QCOMPARE(server.requests().size(), 1);
        });
    }

    // Over plain HTTP the same bodies, read until the server closes, are whole: the failures above
    // come from the break alone. The update's 201 needs no body at all, over either transport.
    void orderlyCloseEndsABody_data()
    {
        addColumns();
        for (const Call call : {Call::Login, Call::LocationList})
            addRow(Transport::Plain, "body read until the close", call, Ending::Close,
                   answerBrokenAt(call, Break::WholeBodyUntilClose));
        for (const Transport transport : {Transport::Plain, Transport::Tls})
            addRow(transport, "201 without a body, then the close", Call::Update, Ending::Close,
                   "HTTP/1.1 201 Created\r\nConnection: close\r\n\r\n"_ba);
    }
    void orderlyCloseEndsABody() { succeedsAgainstTheRow(); }

    // A 201 accepts the update: whatever follows its headers, broken off, cut or endless, cannot
    // make it a failure.
    void acceptedUpdateSurvivesItsBody_data()
    {
        addColumns();
        const QByteArray created = "HTTP/1.1 201 Created\r\n"_ba + jsonType;
        // Bodies cut or broken by hand: the bytes are the point.
        for (const Transport transport : {Transport::Plain, Transport::Tls}) {
            addRow(transport, "201 closed inside a body with Content-Length", Call::Update, Ending::Close,
                   created + "Content-Length: 100\r\n\r\n{\"id\":");
            addRow(transport, "201 cut inside a chunked body", Call::Update, Ending::Cut,
                   created + "Transfer-Encoding: chunked\r\n\r\n40\r\n{\"id\":");
            addRow(transport, "201 with a broken chunk", Call::Update, Ending::Close,
                   created + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n");
        }
    }
    void acceptedUpdateSurvivesItsBody() { succeedsAgainstTheRow(); }

    // Compressed answers are whole or fail as transport failures. The answer limits bound the
    // decompressed bytes as they bound plain ones, however far a body expands; a stream that does
    // not decompress, or stops short of its end, never passes for an answer.
    void compressedAnswers_data()
    {
        addColumns();
        QTest::addColumn<QString>("failure"); // the text after the wrapping; null: the call succeeds
        const auto row
            = [](const char *what, Call call, Ending ending, const QByteArray &response, const QString &failure) {
                  QTest::newRow(qPrintable(QString::fromLatin1(what) + u", "_s + nameOf(call)))
                      << Transport::Tls << ending << call << response << failure;
              };
        const QByteArray gzipHeaders = jsonType + "Content-Encoding: gzip\r\n"_ba;
        const auto gzipAnswer
            = [&gzipHeaders](const QByteArray &stream) { return httpAnswer("HTTP/1.1 200 OK", gzipHeaders, stream); };

        // 12 MiB of one location without spaces, over and over: far more than 40 to 1 past 10 MiB,
        // which Qt's own guard against gzip bombs would refuse.
        const QByteArray location = QByteArray::fromStdString(wire_json::location({}));
        const QByteArray list
            = "["_ba + (location + ",").repeated(12 * 1024 * 1024 / (location.size() + 1)) + location + "]";
        const QByteArray identical = QByteArray::fromStdString(backend_sim::gzipped(list.toStdString()));
        QVERIFY(list.size() > 40 * identical.size());
        row("12 MiB of identical locations gzipped", Call::LocationList, Ending::Close, gzipAnswer(identical),
            QString());

        // A gigabyte of blanks: about a megabyte gzipped.
        static const QByteArray blanks
            = QByteArray::fromStdString(backend_sim::gzipped(std::string(1024 * 1024, ' '), 1024));
        row("1 GiB of blanks gzipped", Call::LocationList, Ending::Close, gzipAnswer(blanks),
            u"A resposta do servidor passa do limite de 256 MiB"_s);
        row("1 GiB of blanks gzipped", Call::Login, Ending::Close, gzipAnswer(blanks),
            u"A resposta do servidor passa do limite de 4 MiB"_s);

        const QString damaged = u"A resposta do servidor veio comprimida com defeito e não pôde ser lida"_s;
        for (const Call call : {Call::Login, Call::LocationList}) {
            const QByteArray stream = QByteArray::fromStdString(backend_sim::gzipped(bodyOf(call).toStdString()));
            row("gzip with a bad checksum", call, Ending::Close,
                gzipAnswer(QByteArray::fromStdString(backend_sim::withBadChecksum(stream.toStdString()))), damaged);
            row("gzip that is no gzip", call, Ending::Close, gzipAnswer(bodyOf(call)), damaged);
            row("gzip stream that stops short of its end", call, Ending::Close,
                gzipAnswer(stream.left(stream.size() / 2)), damaged);
            row("a coding the client did not ask for", call, Ending::Close,
                httpAnswer("HTTP/1.1 200 OK", jsonType + "Content-Encoding: br\r\n"_ba, bodyOf(call)), damaged);
            // The connection ends inside the compressed bytes, sent in chunks as a front server
            // that compresses on the fly sends them.
            const QByteArray chunked = "HTTP/1.1 200 OK\r\n"_ba + gzipHeaders + "Transfer-Encoding: chunked\r\n\r\n"
                                       + QByteArray::number(stream.size(), 16) + "\r\n"
                                       + stream.left(stream.size() / 2);
            row("gzip stream cut inside its chunk", call, Ending::Cut, chunked,
                u"A resposta do servidor foi interrompida antes do fim"_s);
            // The coded bytes are held to their Content-Length like any others.
            row("gzip stream cut inside its Content-Length", call, Ending::Cut,
                gzipAnswer(stream).chopped(stream.size() / 2),
                u"A resposta do servidor foi interrompida antes do fim"_s);
        }
    }
    void compressedAnswers()
    {
        QFETCH(QString, failure);
        runRow([&failure](Call, const Watched &watched, const FaultServer &) {
            if (failure.isNull())
                QCOMPARE(watched.failure, QString());
            else if (failure.endsWith(u"..."_s))
                QVERIFY2(watched.failure.startsWith(wrapping + failure.chopped(3)), qPrintable(watched.failure));
            else
                QCOMPARE(watched.failure, wrapping + failure);
        });
    }

    // A failure says what happened: a connection lost before the answer, and for an update that
    // the change may or may not have been applied; an error answer that is not JSON, with its
    // status. The texts the backend's answers fix stay as they were.
    void failuresSayWhatHappened_data()
    {
        addColumns();
        QTest::addColumn<QString>("failure"); // the whole text after the wrapping; "...": its start
        const auto row = [](Transport transport, const char *what, Call call, Ending ending, const QByteArray &response,
                            const QString &failure) {
            const QString name = (transport == Transport::Tls ? u"tls "_s : u"plain "_s) + QString::fromLatin1(what)
                                 + u", "_s + nameOf(call);
            QTest::newRow(qPrintable(name)) << transport << ending << call << response << failure;
        };
        const QString lost = u"A conexão com o servidor foi encerrada antes da resposta"_s;
        for (const Call call : everyCall) {
            const QString expected
                = call == Call::Update ? lost + u": a alteração pode ou não ter sido aplicada"_s : lost;
            for (const Transport transport : {Transport::Plain, Transport::Tls}) {
                row(transport, "closed before the status line", call, Ending::Close, {}, expected);
                row(transport, "closed inside the headers", call, Ending::Close,
                    answerBrokenAt(call, Break::InsideHeaders), expected);
            }
            row(Transport::Tls, "cut without close_notify before the status line", call, Ending::Cut, {}, expected);
        }
        for (const Call call : {Call::Login, Call::LocationList}) {
            row(Transport::Plain, "closed inside a body with Content-Length", call, Ending::Close,
                answerBrokenAt(call, Break::InsideBodyWithLength),
                u"A resposta do servidor foi interrompida antes do fim"_s);
            row(Transport::Tls, "cut inside a chunked body", call, Ending::Cut,
                answerBrokenAt(call, Break::InsideChunkedBody),
                u"A resposta do servidor foi interrompida antes do fim"_s);
        }
        const QByteArray page = "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>"_ba;
        row(Transport::Tls, "502 page of HTML", Call::Update, Ending::Close,
            httpAnswer("HTTP/1.1 502 Bad Gateway", "Content-Type: text/html\r\n", page),
            u"HTTP 502 Bad Gateway: Resposta não é JSON válido: ..."_s);
        row(Transport::Plain, "504 page with the server's own phrase", Call::LocationList, Ending::Close,
            httpAnswer("HTTP/1.1 504 Tempo esgotado", "Content-Type: text/html\r\n", page),
            u"HTTP 504 Tempo esgotado: Resposta não é JSON válido: ..."_s);
        row(Transport::Plain, "500 with an empty body", Call::Login, Ending::Close,
            httpAnswer("HTTP/1.1 500 Internal Server Error", jsonType, {}), u"Resposta não é JSON válido: ..."_s);
    }
    void failuresSayWhatHappened() { compressedAnswers(); }

    // An answer that trickles, one byte every 100 ms, is waited for without a limit of the
    // client's own; the event loop goes on meanwhile, and when the server goes away the call ends
    // in its failure path.
    void tricklingAnswerWaitsWithoutLimit_data()
    {
        addColumns();
        for (const Call call : everyCall) {
            for (const Transport transport : {Transport::Plain, Transport::Tls})
                addRow(transport, "trickling", call, Ending::Trickle,
                       httpAnswer(statusLineOf(call, false), jsonType, bodyOf(call)));
        }
    }
    void tricklingAnswerWaitsWithoutLimit()
    {
        QFETCH(Transport, transport);
        QFETCH(Ending, ending);
        QFETCH(Call, call);
        QFETCH(QByteArray, response);

        auto server = std::make_unique<FaultServer>(transport, response, ending);
        auto [task, watched] = start(call, server->baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(server->bytesSent() >= 5, 15000);
        QVERIFY(!watched->finished);

        server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(watched->finished, 30000);
        QVERIFY2(watched->failure.startsWith(wrapping), qPrintable(watched->failure));
    }

    // While a login answer trickles, the window keeps painting its spinner and taking input; it
    // can be closed meanwhile, and the call ends on its own once the server goes away.
    void closingTheLoginWhileItsAnswerTrickles_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<bool>("byScreenReader"); // the button pressed through its accessible action
        QTest::newRow("plain, mouse") << Transport::Plain << false;
        QTest::newRow("tls, screen reader") << Transport::Tls << true;
    }
    void closingTheLoginWhileItsAnswerTrickles()
    {
        QFETCH(Transport, transport);
        QFETCH(bool, byScreenReader);
        auto server = std::make_unique<FaultServer>(transport, httpAnswer("HTTP/1.1 200 OK", jsonType, loginBody),
                                                    Ending::Trickle);
        UiClient client;
        setBaseUrlForTests(server->baseUrl());
        std::unique_ptr<MyApp> app = client.open();
        QVERIFY(app);
        const long quietHolders = getIt().get<StorageService>().use_count();

        Login *login = topScreen<Login>(app->frame());
        QVERIFY(login);
        typeDemoCredentials(login);
        STOP_IF_FAILED();
        if (byScreenReader) {
            QAccessibleInterface *button
                = QAccessible::queryAccessibleInterface(requireChild<QPushButton>(login, u"loginButton"_s));
            QVERIFY(button && button->actionInterface());
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            clickButton(login, u"loginButton"_s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(server->bytesSent() >= 3, 15000);

        auto *spinner = requireChild<Spinner>(login, u"loginSpinner"_s);
        QVERIFY(spinner && spinner->isVisible());
        PaintCounter paints(spinner);
        QTRY_VERIFY(paints.paints() >= 5);
        QLineEdit *email = field(login, u"emailField"_s);
        STOP_IF_FAILED();
        QTest::keyClicks(email, u"x"_s);
        QCOMPARE(email->text(), u"gestor@ulovant.com.brx"_s);

        app.reset();
        const qint64 sent = server->bytesSent();
        QTRY_VERIFY(server->bytesSent() >= sent + 3);
        QCOMPARE(getIt().get<StorageService>().use_count(), quietHolders + 1);

        server.reset();
        QTRY_COMPARE(getIt().get<StorageService>().use_count(), quietHolders);
        QCOMPARE(client.storedToken(), std::nullopt);
    }

    // The same for the first load of the management screen: its spinner keeps turning while the
    // list trickles, and the screen can go meanwhile.
    void closingTheManagementScreenWhileItsListTrickles_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("plain") << Transport::Plain;
        QTest::newRow("tls") << Transport::Tls;
    }
    void closingTheManagementScreenWhileItsListTrickles()
    {
        QFETCH(Transport, transport);
        auto server = std::make_unique<FaultServer>(transport, httpAnswer("HTTP/1.1 200 OK", jsonType, listBody),
                                                    Ending::Trickle);
        UiClient client;
        client.storeToken(u"tok-123"_s);
        setBaseUrlForTests(server->baseUrl());
        std::unique_ptr<MyApp> app = client.open();
        QVERIFY(app);
        const long quietHolders = getIt().get<StorageService>().use_count();

        auto *screen = new GerenciamentoDeReserva;
        app->frame()->push(screen);
        QTRY_VERIFY_WITH_TIMEOUT(server->bytesSent() >= 3, 15000);
        auto *spinner = requireChild<Spinner>(screen, u"loadingIndicator"_s);
        QVERIFY(spinner && spinner->isVisible());
        PaintCounter paints(spinner);
        QTRY_VERIFY(paints.paints() >= 5);
        auto *locations = requireChild<QComboBox>(screen, u"locationField"_s);
        STOP_IF_FAILED();
        QVERIFY(!locations->isEnabled());

        app.reset();
        const qint64 sent = server->bytesSent();
        QTRY_VERIFY(server->bytesSent() >= sent + 3);

        server.reset();
        QTRY_COMPARE(getIt().get<StorageService>().use_count(), quietHolders);
    }

    // The whole program, closed while an answer trickles, ends at once and cleanly: exit status
    // 0, and under the sanitizers no error and no leak.
    void closingTheProgramWhileAnAnswerTrickles_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<QString>("screen");
        QTest::newRow("plain login") << Transport::Plain << u"login"_s;
        QTest::newRow("tls login") << Transport::Tls << u"login"_s;
        QTest::newRow("tls location list") << Transport::Tls << u"reservas"_s;
    }
    void closingTheProgramWhileAnAnswerTrickles()
    {
        QFETCH(Transport, transport);
        QFETCH(QString, screen);
        const QByteArray body = screen == u"login" ? loginBody : listBody;
        FaultServer server(transport, httpAnswer("HTTP/1.1 200 OK", jsonType, body), Ending::Trickle);
        QTemporaryFile authority;
        QVERIFY(authority.open());
        authority.write(TestTls::instance().certificateAuthority().toPem());
        authority.flush();

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        program.start(QStringLiteral(ULOVANT_WIRE_FAULT_CLIENT), {server.baseUrl(), authority.fileName(), screen});
        QVERIFY(program.waitForStarted());
        // The program closes its window, as told, once the answer has begun to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(server.bytesSent() >= 3, 30000);
        program.write("close\n");
        program.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 60000);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(errors));
        QVERIFY2(!errors.contains(u"Sanitizer"_s), qPrintable(errors));
    }
};

QTEST_MAIN(TestWireFaults)
#include "test_wire_faults.moc"

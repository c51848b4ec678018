/*
 * Drives both calls of ReservaRepository, the location list and the parking space update, against
 * an HTTPS backend on loopback whose answers are scripted. Most tests enqueue an answer, run the
 * call through waitForTask, then check the outcome and the requests the backend recorded; the
 * answer has to be queued before the call starts. The backend is made once and serves the whole
 * run, while the token store is made anew for every test and data row. Rows that differ only in
 * input and expected result sit in the _data function beside their test. An empty expected failure
 * stands for success throughout.
 */
#include "common/app_exception.h"
#include "models/strict_json.h"
#include "repositories/backend_answer.h"
#include "repositories/backend_call.h"
#include "repositories/gerenciamentoDeReservasRepository.h"
#include "services/storage_service.h"

#include "scripted_backend.h"
#include "support/memory_store.h"
#include "support/request_headers.h"
#include "support/task_wait.h"
#include "support/test_tls.h"
#include "support/wire_json.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using backend_sim::ScriptedAnswer;

namespace {

// Content type of most scripted answers. Rows about charset or media type rules give their own,
// and an empty optional stands for an answer without one.
const std::string jsonUtf8 = "application/json; charset=utf-8";
// Text put before a failure that arises while a call runs. An error answer is already an exception
// with its own "Exception: " prefix when it is wrapped, which is why listError and updateError
// hold that word twice. The missing token is reported without this prefix, see
// withoutTokenNothingIsSent.
const QString wrapping = u"Exception: Erro na comunicação com a API: "_s;
const QString listError = wrapping + u"Exception: Erro ao obter localizações da API: "_s;
const QString updateError = wrapping + u"Exception: Erro ao salvar alterações: "_s;

// Sets only what the tests tell apart. The grace of 15 minutes and the rate of 12 that
// getLocationsOnTheWire expects are not set here or there, so that test depends on what wire_json
// supplies for fields left out.
wire_json::Location location(const std::string &id, const std::string &name)
{
    return {.id = id, .name = name, .address = "Rua B, 2"};
}

// The update tests repeat these fixed values in their expected bodies, so a change here has to be
// made there too. The negative floor shows that the sign reaches the wire, and the default type is
// the one sent as code 0.
ParkingSpaceModel space(const QString &id, const QString &type = u"Electric"_s)
{
    return ParkingSpaceModel({.id = id, .floor = -2, .name = u"Vaga 77"_s, .isOccupied = true, .type = type});
}

// A loopback port on which nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    // Without a port argument the system picks a free one. The port is read while the server still
    // listens; the server's destructor then closes it, so a later connection finds no listener.
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// Lets an optional content type be a column of test data, whose values pass through Qt's meta-type
// system. The macro specialises a Qt template and so has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(std::optional<std::string>)

class TestReservaRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<backend_sim::ScriptedBackend> _backend;
    // Replaced together with _storage, since the service works on the store it was built with. A
    // new store is how a test gets rid of a saved token.
    std::shared_ptr<MemoryStore> _store;
    std::shared_ptr<StorageService> _storage;

    // Makes a new repository on each use, with the _storage of that moment. A test that replaces
    // _storage must do so before it calls this.
    ReservaRepository repository() const
    {
        return ReservaRepository(QString::fromStdString(_backend->baseUrl()), _storage);
    }

    // Waits until the token is saved, so a call started afterwards finds it. A failed check
    // returns from this helper only, not from the test that called it; when init() is the caller,
    // the recorded failure keeps Qt Test from running the test function.
    void storeToken(const QString &token)
    {
        const auto saved = waitForTask(_storage->saveToken(token));
        QVERIFY2(saved.succeeded(), qPrintable(saved.failureText()));
    }

    // Runs a call of either kind and gives its failure text, empty when it succeeded.
    QString failureOfCall(const QString &call)
    {
        // Any text other than "getLocations" runs the update, so this choice and the rows of
        // addCallColumn have to be kept in step.
        if (call == u"getLocations")
            return waitForTask(repository().getLocations()).failureText();
        return waitForTask(repository().salvarAlteracoes(space(u"s-1"_s))).failureText();
    }

    // Call it from a _data function, as it fills the table of the test being prepared. The test
    // then runs once for the list and once for the update, which pins down a rule both calls
    // share.
    void addCallColumn()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("getLocations") << u"getLocations"_s;
        QTest::newRow("salvarAlteracoes") << u"salvarAlteracoes"_s;
    }

private slots:
    void initTestCase()
    {
        // Test mode moves the standard paths away from the user's own directories. It is set first
        // so that whatever resolves a path later gets the test location.
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<backend_sim::ScriptedBackend>(TestTls::instance().trustedServer());
    }

    // Runs before every test function and every data row. Clearing the recorded requests is what
    // lets tests expect exactly one request, and the token is saved last because storeToken writes
    // through the new _storage.
    void init()
    {
        _backend->clearRequests();
        _store = std::make_shared<MemoryStore>();
        _storage = std::make_shared<StorageService>(_store);
        storeToken(u"tok-123"_s);
    }

    void getLocationsOnTheWire()
    {
        // "l-2" is sent ahead of "l-1", so the checks below also show that the list keeps the
        // order of the answer and is not sorted by id.
        wire_json::Location norte = location("l-2", "Norte");
        norte.parkingSpaces = {{.id = "s-1", .floor = -1, .name = "A-01", .isOccupied = true, .type = "Pcd"}};
        _backend->enqueue({200, jsonUtf8, wire_json::locationList({norte, location("l-1", "Centro")})});

        const auto outcome = waitForTask(repository().getLocations());

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        const std::vector<LocationModel> &locations = *outcome.value;
        QCOMPARE(locations.size(), size_t(2));
        QCOMPARE(locations[0].id(), u"l-2"_s);
        QCOMPARE(locations[0].name(), u"Norte"_s);
        QCOMPARE(locations[0].address(), u"Rua B, 2"_s);
        QCOMPARE(locations[0].reservationGraceInMinutes(), qint64(15));
        QCOMPARE(locations[0].hourlyParkingRate(), qint64(12));
        QVERIFY(locations[0].parkingSpaces()
                == std::vector{ParkingSpaceModel(
                    {.id = u"s-1"_s, .floor = -1, .name = u"A-01"_s, .isOccupied = true, .type = u"Pcd"_s})});
        QCOMPARE(locations[1].id(), u"l-1"_s);
        QVERIFY(locations[1].parkingSpaces().empty());

        const auto requests = _backend->requests();
        // A failed QCOMPARE leaves the test function, so the indexing below is reached only when
        // there is a request to look at.
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(QString::fromStdString(requests[0].method), u"POST"_s);
        QCOMPARE(QString::fromStdString(requests[0].target), u"/Location/list"_s);
        QCOMPARE(headerOf(requests[0], "Content-Type"), std::optional(u"application/json; charset=utf-8"_s));
        QCOMPARE(headerOf(requests[0], "Authorization"), std::optional(u"Bearer tok-123"_s));
        // Compared as text, so member order and the absence of blanks count as well. A call
        // without arguments sends an empty id array and asks for the parking spaces.
        QCOMPARE(QString::fromStdString(requests[0].body), uR"({"locationIds":[],"includeParkingSpaces":true})"_s);
    }

    // The work given for the read list runs off the UI thread on the list as read, and the caller
    // gets the list as that work left it; what the work throws fails the call like any failure.
    void workOnTheReadListBeforeItIsHandedBack_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("the work reorders the list") << false;
        QTest::newRow("the work fails") << true;
    }
    void workOnTheReadListBeforeItIsHandedBack()
    {
        QFETCH(bool, throws);
        _backend->enqueue(
            {200, jsonUtf8, wire_json::locationList({location("l-2", "Norte"), location("l-1", "Centro")})});
        // The work writes these two locals by reference from another thread. They are read only
        // after waitForTask has returned, and they must outlive the call.
        QThread *workThread = nullptr;
        std::vector<QString> seen;
        auto work = [&](std::vector<LocationModel> &locations) {
            workThread = QThread::currentThread();
            for (const LocationModel &each : locations)
                seen.push_back(each.id());
            // Thrown after the ids are noted, so both rows can check which list the work was
            // given.
            if (throws)
                throw AppException(u"a ordem falhou"_s);
            // Turns l-2, l-1 into l-1, l-2. The backend never sent that order, so finding it in
            // the outcome proves that the caller receives the list the work changed.
            std::swap(locations.front(), locations.back());
        };

        const auto outcome = waitForTask(repository().getLocations({}, work));

        QVERIFY(workThread != nullptr);
        QVERIFY(workThread != QThread::currentThread());
        QCOMPARE(seen, (std::vector{u"l-2"_s, u"l-1"_s}));
        if (throws) {
            QVERIFY(!outcome.succeeded());
            // The prefix of wrapping followed by the exception's own text form: the work's failure
            // is treated like one of the communication.
            QCOMPARE(outcome.failureText(), u"Exception: Erro na comunicação com a API: Exception: a ordem falhou"_s);
            return;
        }
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(outcome.value->front().id(), u"l-1"_s);
        QCOMPARE(outcome.value->back().id(), u"l-2"_s);
    }

    void getLocationsAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<std::string>>("contentType");
        QTest::addColumn<std::string>("body");
        QTest::addColumn<QString>("names");   // the locations' names, joined by "|", when it succeeds
        QTest::addColumn<QString>("failure"); // the failure's text form, or how it begins
        QTest::addColumn<bool>("exact");      // whether failure is the whole text

        const std::optional<std::string> utf8 = jsonUtf8;
        // Both the names and the failure are empty: the call succeeds and the joined names of no
        // locations are the empty string.
        QTest::newRow("empty list") << 200 << utf8 << std::string("[]") << QString() << QString() << true;
        // Byte E7 is "ç" in ISO-8859-1, the charset assumed when the header names none. The
        // literal is split because a hex escape takes every hex digit that follows, and the "a"
        // would otherwise become part of it.
        QTest::newRow("ISO-8859-1 without charset") << 200 << std::optional<std::string>("application/json")
                                                    << wire_json::locationList({location("l", "Pra\xe7"
                                                                                              "a")})
                                                    << u"Praça"_s << QString() << true;
        // The same default charset applied to UTF-8 bytes: C3 and A7 are read as two characters,
        // "Ã" and "§", so the name comes out as "PraÃ§a". The bytes are not guessed to be UTF-8.
        QTest::newRow("UTF-8 read as ISO-8859-1 without charset")
            << 200 << std::optional<std::string>()
            << wire_json::locationList({location("l", "Pra\xc3\xa7"
                                                      "a")})
            << u"PraÃ§a"_s << QString() << true;
        QTest::newRow("error text") << 500 << utf8 << std::string(R"({"error":"Banco fora do ar"})") << QString()
                                    << listError + u"Banco fora do ar"_s << true;
        // Only 200 counts as success for the list, so a 201 is read as an error answer and its
        // "error" member becomes the message.
        QTest::newRow("201 is not success")
            << 201 << utf8 << std::string(R"({"error":"criado?"})") << QString() << listError + u"criado?"_s << true;
        QTest::newRow("no error member") << 404 << utf8 << std::string("{}") << QString()
                                         << listError + u"Erro desconhecido"_s << true;
        // A null is treated like an absent member, while other values that are not strings are
        // shown as their JSON text, as the next two rows check.
        QTest::newRow("error null") << 400 << utf8 << std::string(R"({"error":null})") << QString()
                                    << listError + u"Erro desconhecido"_s << true;
        QTest::newRow("error number") << 400 << utf8 << std::string(R"({"error":42})") << QString()
                                      << listError + u"42"_s << true;
        // The expected text has no blanks although the answer has some: the object is written out
        // again in compact form, not copied from the body.
        QTest::newRow("error object") << 400 << utf8 << std::string(R"({"error": {"campo": ["andar", 3]}})")
                                      << QString() << listError + uR"({"campo":["andar",3]})"_s << true;
        // Members no record names, and a floor of 3.0, put in by hand: those bytes are the point.
        wire_json::Location withOneSpace = location("l", "a");
        withOneSpace.parkingSpaces = {{.id = "s", .floor = 3, .name = "A"}};
        // 1e400 lies beyond a double and the sensor value beyond 64 bits. Neither name belongs to
        // a field, so the values are passed over without being converted and the list is still
        // read.
        const std::string listWithUnknownMembers = wire_json::replaced(
            wire_json::replaced(wire_json::locationList({withOneSpace}), R"([{"id":"l")", R"([{"area":1e400,"id":"l")"),
            R"({"id":"s")", R"({"sensor":100000000000000000000,"id":"s")");
        QTest::newRow("members nobody reads beyond 64 bits and a double's range")
            << 200 << utf8 << listWithUnknownMembers << u"a"_s << QString() << true;
        QTest::newRow("error written with escapes")
            << 500 << utf8 << std::string(R"({"\u0065rror":"Banco fora do ar"})") << QString()
            << listError + u"Banco fora do ar"_s << true;
        QTest::newRow("error beside numbers beyond 64 bits and a double's range")
            << 503 << utf8 << std::string(R"({"retryAfter":1e400,"error":"Manutenção","id":-100000000000000000000})")
            << QString() << listError + u"Manutenção"_s << true;
        // Neither value is preferred. The answer as a whole is refused, so the text follows
        // wrapping directly, without the part that listError adds for a message from the backend.
        QTest::newRow("error twice") << 500 << utf8 << std::string(R"({"error":"a","error":"b"})") << QString()
                                     << wrapping + uR"(Resposta de erro: "error" aparece mais de uma vez)"_s << true;
        // Valid JSON, yet not an object that could hold an "error" member. Only the start of the
        // text is fixed for these rows.
        for (const char *notAnObject : {"[1]", "3", "null"}) {
            QTest::newRow(qPrintable(u"error answer "_s + QString::fromUtf8(notAnObject)))
                << 500 << utf8 << std::string(notAnObject) << QString() << wrapping << false;
        }
        QTest::newRow("error answer not JSON") << 502 << std::optional<std::string>("text/html")
                                               << std::string("<h1>Bad gateway</h1>") << QString() << wrapping << false;
        QTest::newRow("error answer empty") << 500 << utf8 << std::string() << QString() << wrapping << false;
        QTest::newRow("list not JSON") << 200 << utf8 << std::string("[{") << QString() << wrapping << false;
        QTest::newRow("list is an object")
            << 200 << utf8 << wire_json::location(location("l", "x")) << QString() << wrapping << false;
        QTest::newRow("list of numbers") << 200 << utf8 << std::string("[1,2]") << QString() << wrapping << false;
        // The first location is well formed and only the second has a floor of 3.0, which is not
        // accepted as a whole number. The call has to fail entirely instead of handing back the
        // one good location.
        wire_json::Location withBadSpace = location("l-2", "b");
        withBadSpace.parkingSpaces = withOneSpace.parkingSpaces;
        QTest::newRow("one bad space fails all")
            << 200 << utf8
            << wire_json::replaced(wire_json::locationList({location("l-1", "a"), withBadSpace}), R"("floor":3,)",
                                   R"("floor":3.0,)")
            << QString() << wrapping + uR"(ParkingSpaceModel: "floor")"_s << false;
        // C3 opens a two-byte UTF-8 sequence, and "(" cannot be its second byte.
        QTest::newRow("malformed UTF-8") << 200 << utf8 << wire_json::locationList({location("l", "\xc3(")})
                                         << QString() << wrapping << false;
        QTest::newRow("bad media type") << 200 << std::optional<std::string>("json") << std::string("[]") << QString()
                                        << wrapping << false;
    }

    void getLocationsAnswers()
    {
        QFETCH(int, status);
        QFETCH(std::optional<std::string>, contentType);
        QFETCH(std::string, body);
        QFETCH(QString, names);
        QFETCH(QString, failure);
        QFETCH(bool, exact);
        _backend->enqueue({status, contentType, body});

        const auto outcome = waitForTask(repository().getLocations());

        // Checked first, so that a call that never ended is reported as such and not as a wrong
        // result.
        QVERIFY(outcome.finished);
        if (failure.isEmpty()) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
            QStringList read;
            for (const LocationModel &location : *outcome.value)
                read << location.name();
            QCOMPARE(read.join(u'|'), names);
        } else if (exact) {
            QCOMPARE(outcome.failureText(), failure);
        } else {
            QVERIFY2(outcome.failureText().startsWith(failure), qPrintable(outcome.failureText()));
            // listError itself begins with wrapping, so the prefix alone would also match a
            // message from the backend. This rules out that an unreadable error answer was taken
            // for an object that merely lacks "error".
            QVERIFY2(!outcome.failureText().contains(u"Erro desconhecido"), qPrintable(outcome.failureText()));
        }
    }

    // A list long enough to be read while it arrives gives the records, or fails with the text,
    // that reading the same answer once it is whole gives.
    void longListsAsWhenReadWhole_data()
    {
        QTest::addColumn<std::optional<std::string>>("contentType");
        QTest::addColumn<std::string>("body");

        // The large location sits between two small ones, so the list has records before and after
        // the long stretch of 250000 spaces. Their floors run from 0 to 4.
        wire_json::Location large = location("l-1", "Grande");
        for (int i = 0; i < 250000; ++i)
            large.parkingSpaces.push_back(
                {.id = "s-" + std::to_string(i), .floor = i % 5, .name = "Vaga " + std::to_string(i), .type = "Pcd"});
        const std::string list = wire_json::locationList({location("l-0", "Norte"), large, location("l-2", "Sul")});
        QTest::newRow("long list") << std::optional(jsonUtf8) << list;
        // 249994 % 5 is 4, so the searched text does occur in the list. The floor becomes a string
        // there, after almost all spaces have been read without fault.
        QTest::newRow("a bad space near the end") << std::optional(jsonUtf8)
                                                  << wire_json::replaced(list, "\"floor\":4,\"name\":\"Vaga 249994\"",
                                                                         "\"floor\":\"4\",\"name\":\"Vaga 249994\"");
        // The closing quote in the searched text keeps it from matching longer numbers such as
        // 123450. Braces, comma and bracket inside a name must not be taken for the end of a
        // record.
        QTest::newRow("a name holding the marks of a cut")
            << std::optional(jsonUtf8) << wire_json::replaced(list, "Vaga 12345\"", "Vaga },{]\"");
        QTest::newRow("ISO-8859-1 beyond ASCII") << std::optional<std::string>("application/json; charset=iso-8859-1")
                                                 << wire_json::replaced(list, "Vaga 777\"", "Vaga \xe9\"");
        // Valid UTF-8, so that only the charset tells it is not the text.
        QTest::newRow("US-ASCII beyond ASCII") << std::optional<std::string>("application/json; charset=us-ascii")
                                               << wire_json::replaced(list, "Vaga 248888\"", "Vaga \xc3\xa9\"");
        // Without a charset the two bytes count as two ISO-8859-1 characters, so this answer is
        // readable but its name differs from what UTF-8 would give.
        QTest::newRow("no charset, UTF-8 beyond ASCII")
            << std::optional<std::string>("application/json")
            << wire_json::replaced(list, "Vaga 248888\"", "Vaga \xc3\xa9\"");
        QTest::newRow("no charset, ASCII") << std::optional<std::string>("application/json") << list;
        QTest::newRow("malformed UTF-8 near the end")
            << std::optional(jsonUtf8) << wire_json::replaced(list, "Vaga 249990\"", "Vaga \xc3(\"");
    }
    void longListsAsWhenReadWhole()
    {
        QFETCH(std::optional<std::string>, contentType);
        QFETCH(std::string, body);
        _backend->enqueue({200, contentType, body});

        // The reference result: the same status, content type and body given to readLocationList
        // in one piece. The test states no records or texts of its own, so it holds the two ways
        // of reading to each other.
        BackendAnswer whole;
        whole.status = 200;
        if (contentType)
            whole.contentType = QByteArray::fromStdString(*contentType);
        whole.body = QByteArray::fromStdString(body);
        std::optional<std::vector<LocationModel>> expected;
        QString expectedFailure;
        try {
            expected = readLocationList(whole);
        } catch (const PlatformError &failure) {
            // readLocationList is called directly here and does not add the prefix that the
            // repository call puts before its failures, so it is added by hand to compare whole
            // texts.
            expectedFailure = wrapping + failure.textForm();
        }

        const auto outcome = waitForTask(repository().getLocations());
        QVERIFY(outcome.finished);
        // Either expected holds the list or expectedFailure holds the text, never both, as the
        // assignment is not reached when reading throws.
        if (expected) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
            QVERIFY(*outcome.value == *expected);
        } else {
            QCOMPARE(outcome.failureText(), expectedFailure);
        }
    }

    // A list that announces more than the limit of lists fails at its headers, with nothing read.
    void listBeyondItsLimitFailsAtOnce()
    {
        backend_sim::ScriptedAnswer answer{200, jsonUtf8, " "};
        // The piece is a single blank, so the repeat count is the body length: one byte more than
        // the limit. As the answer is not chunked, that length is announced in its headers.
        answer.repeat = std::uint64_t(maxLocationListBytes) + 1;
        _backend->enqueue(answer);
        const auto outcome = waitForTask(repository().getLocations());
        QVERIFY2(outcome.finished, "the load did not end");
        // The text names the limit as 256 MiB, so a change of maxLocationListBytes has to be
        // followed here.
        QCOMPARE(outcome.failureText(), wrapping + u"A resposta do servidor passa do limite de 256 MiB"_s);
    }

    // Nesting is refused before reading through it could exhaust a pool thread's stack: the
    // deepest list that is read fits 1 MiB, a thread's whole stack on Windows.
    void deepNestingFitsASmallStack_data()
    {
        QTest::addColumn<int>("levels"); // of arrays in a member that no field names
        QTest::addColumn<bool>("read");
        // The member's value lies two levels down: in a location, in the list.
        QTest::newRow("deepest read") << strict_json::maxDepth - 2 << true;
        QTest::newRow("one level deeper") << strict_json::maxDepth - 1 << false;
        QTest::newRow("a million levels") << 1000000 << false;
    }
    void deepNestingFitsASmallStack()
    {
        QFETCH(int, levels);
        QFETCH(bool, read);

        std::string nested = wire_json::location(location("l", "Norte"));
        // Inserts before the last character, the closing brace of the location. With two levels
        // the object ends in ,"extra":[[]]} and stays valid JSON.
        nested.insert(nested.size() - 1,
                      ",\"extra\":" + std::string(size_t(levels), '[') + std::string(size_t(levels), ']'));
        BackendAnswer answer;
        answer.status = 200;
        answer.contentType = QByteArray::fromStdString(jsonUtf8);
        answer.body = QByteArray::fromStdString("[" + nested + "]");

        // An optional, so that no failure can be told from a failure with an empty text.
        std::optional<QString> failure;
        std::size_t locations = 0;
        // Reading runs on a thread of its own because the stack size can be chosen only for a new
        // thread. Exceptions are caught inside it, since one that left the thread function would
        // end the process.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                locations = readLocationList(answer).size();
            } catch (const std::exception &error) {
                failure = textForm(error);
            }
        }));
        // Takes effect only when set before start().
        thread->setStackSize(1024 * 1024);
        thread->start();
        // The thread writes failure and locations without a lock; they may be read here because it
        // has ended once wait() returns true.
        QVERIFY(thread->wait(QDeadlineTimer(60000)));
        if (read) {
            QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
            QCOMPARE(locations, std::size_t(1));
        } else {
            QVERIFY(failure);
            QVERIFY2(failure->startsWith(u"Resposta não é JSON válido: "_s), qPrintable(*failure));
        }
    }

    void salvarAlteracoesOnTheWire()
    {
        // Neither a content type nor a body: the status 201 alone makes the update succeed.
        _backend->enqueue({201, std::nullopt, ""});

        const auto outcome = waitForTask(repository().salvarAlteracoes(space(u"vaga-7"_s)));

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        const auto requests = _backend->requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(QString::fromStdString(requests[0].method), u"PATCH"_s);
        QCOMPARE(QString::fromStdString(requests[0].target), u"/ParkingSpace?id=vaga-7"_s);
        QCOMPARE(headerOf(requests[0], "Content-Type"), std::optional(u"application/json; charset=utf-8"_s));
        QCOMPARE(headerOf(requests[0], "Authorization"), std::optional(u"Bearer tok-123"_s));
        // The id travels only in the query, so the expected body holds just the floor, name, type
        // code and occupancy set by space().
        QCOMPARE(QString::fromStdString(requests[0].body),
                 QString::fromStdString(wire_json::update(
                     {.floor = -2, .parkingSpaceName = "Vaga 77", .parkingSpaceType = 0, .isOccupied = true})));
    }

    void updateTypeCode_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code");
        QTest::newRow("Electric") << u"Electric"_s << 0;
        QTest::newRow("Combustion") << u"Combustion"_s << 1;
        QTest::newRow("Pcd") << u"Pcd"_s << 2;
        // Names are matched exactly, case and blanks included. Whatever is neither "Electric" nor
        // "Combustion" is sent as 2, the code of "Pcd", and no unknown type is refused.
        QTest::newRow("electric in lower case") << u"electric"_s << 2;
        QTest::newRow("COMBUSTION") << u"COMBUSTION"_s << 2;
        QTest::newRow("Electric with a blank") << u"Electric "_s << 2;
        QTest::newRow("empty") << QString() << 2;
    }

    void updateTypeCode()
    {
        QFETCH(QString, type);
        QFETCH(int, code);
        _backend->enqueue({201, std::nullopt, ""});

        const auto outcome = waitForTask(repository().salvarAlteracoes(space(u"s"_s, type)));

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        const auto requests = _backend->requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(QString::fromStdString(requests[0].body),
                 QString::fromStdString(wire_json::update(
                     {.floor = -2, .parkingSpaceName = "Vaga 77", .parkingSpaceType = code, .isOccupied = true})));
    }

    // The id comes from the backend: it travels as one query value whatever it holds.
    void updateIdIsOneQueryValue_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("target");
        // Left as they are, "&" and "=" would end the value and start a second parameter b. As %26
        // and %3D they stay part of the id.
        QTest::newRow("ampersand and equals") << u"a&b=c"_s << u"/ParkingSpace?id=a%26b%3Dc"_s;
        QTest::newRow("unreserved characters unchanged") << u"Az09-_.~"_s << u"/ParkingSpace?id=Az09-_.~"_s;
        // "é" becomes its two UTF-8 bytes, C3 A9. The plus is encoded too, as many servers read a
        // bare "+" in a query as a blank, and the percent sign becomes %25 so that it starts no
        // escape.
        QTest::newRow("plus, blank, percent, non-ASCII") << u"é 1+2%"_s << u"/ParkingSpace?id=%C3%A9%201%2B2%25"_s;
        QTest::newRow("slash, question mark, hash") << u"x/y?z#w"_s << u"/ParkingSpace?id=x%2Fy%3Fz%23w"_s;
        // An empty id is still sent, with the parameter present and its value empty.
        QTest::newRow("empty") << QString() << u"/ParkingSpace?id="_s;
    }

    void updateIdIsOneQueryValue()
    {
        QFETCH(QString, id);
        QFETCH(QString, target);
        _backend->enqueue({201, std::nullopt, ""});

        const auto outcome = waitForTask(repository().salvarAlteracoes(space(id)));

        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        const auto requests = _backend->requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(QString::fromStdString(requests[0].target), target);
    }

    void updateAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::string>("body");
        QTest::addColumn<QString>("failure"); // empty for success; the whole text, or how it begins
        QTest::addColumn<bool>("exact");

        QTest::newRow("201 with a body") << 201 << std::string("not read") << QString() << true;
        // The reverse of the list call: here 201 is the success and a 200 is read as an error
        // answer.
        QTest::newRow("200 is not success")
            << 200 << std::string(R"({"error":"Use 201"})") << updateError + u"Use 201"_s << true;
        QTest::newRow("200 without error") << 200 << std::string("{}") << updateError + u"Erro desconhecido"_s << true;
        // Outside 201 the body must be a JSON object. An empty one is not, so the text shows only
        // the general prefix and neither a backend message nor "Erro desconhecido".
        QTest::newRow("204 without a body") << 204 << std::string() << wrapping << false;
        QTest::newRow("error text") << 400 << std::string(R"({"error":"Andar inválido"})")
                                    << updateError + u"Andar inválido"_s << true;
        QTest::newRow("error false") << 409 << std::string(R"({"error":false})") << updateError + u"false"_s << true;
        // The number is 2 to the power of 64, one more than an unsigned 64-bit integer holds. It
        // must not keep the "error" member beside it from being found.
        QTest::newRow("error written with escapes, beside a number beyond 64 bits")
            << 400 << std::string(R"({"code":18446744073709551616,"\u0065rror":"Andar inválido"})")
            << updateError + u"Andar inválido"_s << true;
        QTest::newRow("error answer an array") << 500 << std::string(R"(["x"])") << wrapping << false;
        QTest::newRow("error answer not JSON") << 500 << std::string("Internal Server Error") << wrapping << false;
    }

    void updateAnswers()
    {
        QFETCH(int, status);
        QFETCH(std::string, body);
        QFETCH(QString, failure);
        QFETCH(bool, exact);
        _backend->enqueue({status, jsonUtf8, body});

        const auto outcome = waitForTask(repository().salvarAlteracoes(space(u"s-1"_s)));

        QVERIFY(outcome.finished);
        if (failure.isEmpty()) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        } else if (exact) {
            QCOMPARE(outcome.failureText(), failure);
        } else {
            QVERIFY2(outcome.failureText().startsWith(failure), qPrintable(outcome.failureText()));
            QVERIFY2(!outcome.failureText().contains(u"Erro desconhecido"), qPrintable(outcome.failureText()));
        }
    }

    // A 201 accepts the update whatever its body: longer than any limit, endless, not JSON, not
    // even text in its charset. The body is never read, so it cannot fail the call.
    void acceptedUpdateWhateverItsBody_data()
    {
        QTest::addColumn<std::optional<std::string>>("contentType");
        QTest::addColumn<std::string>("piece");
        QTest::addColumn<std::uint64_t>("repeat");
        QTest::addColumn<bool>("chunked");

        constexpr std::uint64_t tenMiB = 10 * 1024 * 1024;
        const std::string kiB(1024, 'x');
        // 10 MiB / 1024 gives 10240 pieces of 1 KiB each. This row announces the length, and the
        // next sends the same body in chunks, without a length known beforehand.
        QTest::newRow("10 MiB announced") << std::optional(jsonUtf8) << kiB << tenMiB / 1024 << false;
        QTest::newRow("10 MiB chunked") << std::optional(jsonUtf8) << kiB << tenMiB / 1024 << true;
        // 2 to the power of 40 pieces of 1 KiB cannot arrive within a test, so the call passes
        // only if it does not wait for the end of the body. The cast makes the shift a 64-bit one.
        QTest::newRow("endless chunked") << std::optional(jsonUtf8) << kiB << (std::uint64_t(1) << 40) << true;
        QTest::newRow("not JSON") << std::optional(jsonUtf8) << std::string("<html>Created</html>") << std::uint64_t(1)
                                  << false;
        QTest::newRow("malformed UTF-8") << std::optional(jsonUtf8) << std::string("{\"a\":\"\xC3\"}")
                                         << std::uint64_t(1) << false;
        QTest::newRow("unparsable media type")
            << std::optional<std::string>("json;;;=") << std::string("{}") << std::uint64_t(1) << false;
    }
    void acceptedUpdateWhateverItsBody()
    {
        QFETCH(std::optional<std::string>, contentType);
        QFETCH(std::string, piece);
        QFETCH(std::uint64_t, repeat);
        QFETCH(bool, chunked);
        ScriptedAnswer answer{201, contentType, piece};
        answer.repeat = repeat;
        answer.chunked = chunked;
        _backend->enqueue(answer);

        const auto outcome = waitForTask(repository().salvarAlteracoes(space(u"s-1"_s)));

        QVERIFY2(outcome.finished, "the update did not end");
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        // One request also shows that the update was not sent again because of its odd body.
        QCOMPARE(_backend->requests().size(), size_t(1));
    }

    void withoutTokenNothingIsSent_data() { addCallColumn(); }
    void withoutTokenNothingIsSent()
    {
        QFETCH(QString, call);
        // Drops the token that init() saved. No answer is queued, because the call has to fail
        // before it reaches the backend.
        _store = std::make_shared<MemoryStore>();
        _storage = std::make_shared<StorageService>(_store);

        QCOMPARE(failureOfCall(call), u"Exception: Usuário não autenticado"_s);
        QVERIFY(_backend->requests().empty());
    }

    void emptyTokenGoesOutAsBearerAlone_data() { addCallColumn(); }
    void emptyTokenGoesOutAsBearerAlone()
    {
        QFETCH(QString, call);
        // A saved empty token differs from none at all: the call is sent, where
        // withoutTokenNothingIsSent expects it to be refused.
        storeToken(QString());
        // Each call gets its own success status. "[]" serves both, as an empty list for the one
        // and as an unread body for the other.
        _backend->enqueue({call == u"getLocations" ? 200 : 201, jsonUtf8, "[]"});

        QCOMPARE(failureOfCall(call), QString());
        const auto requests = _backend->requests();
        QCOMPARE(requests.size(), size_t(1));
        // "Bearer " and nothing else; the blank at the end of a header value is optional
        // whitespace in HTTP, which the server drops.
        QCOMPARE(headerOf(requests[0], "Authorization"), std::optional(u"Bearer"_s));
    }

    // A newer login's token is the one the next call sends.
    void tokenIsReadForEveryCall_data() { addCallColumn(); }
    void tokenIsReadForEveryCall()
    {
        QFETCH(QString, call);
        // Made while the store still holds "tok-123". A repository that took the token at
        // construction would send that one, and the header check below would fail.
        const ReservaRepository kept = repository();
        storeToken(u"newer"_s);
        _backend->enqueue({call == u"getLocations" ? 200 : 201, jsonUtf8, "[]"});

        const QString failure = call == u"getLocations"
                                    ? waitForTask(kept.getLocations()).failureText()
                                    : waitForTask(kept.salvarAlteracoes(space(u"s"_s))).failureText();

        QCOMPARE(failure, QString());
        QCOMPARE(headerOf(_backend->requests().at(0), "Authorization"), std::optional(u"Bearer newer"_s));
    }

    void transportFailureIsWrapped_data() { addCallColumn(); }
    void transportFailureIsWrapped()
    {
        QFETCH(QString, call);
        // Nothing accepts the connection, so the failure comes from the transport and there is no
        // answer to read a message from.
        ReservaRepository unreachable(u"https://127.0.0.1:%1"_s.arg(closedPort()), _storage);

        const QString failure = call == u"getLocations"
                                    ? waitForTask(unreachable.getLocations()).failureText()
                                    : waitForTask(unreachable.salvarAlteracoes(space(u"s"_s))).failureText();

        QVERIFY2(failure.startsWith(wrapping), qPrintable(failure));
        // Some cause must follow the prefix. Its wording comes from the platform and is left open.
        QVERIFY(failure.size() > wrapping.size());
    }

    // The management screen makes a repository per operation and may let it go before the answer.
    void callOutlivesItsRepository()
    {
        // The answers are used in the order queued, and the list call is awaited before the update
        // starts, so the 200 goes to the first and the 201 to the second.
        _backend->enqueue({200, jsonUtf8, wire_json::locationList({location("l-1", "Centro")})});
        _backend->enqueue({201, std::nullopt, ""});

        // The temporary repository is destroyed at the end of this statement, before the task is
        // awaited. The running call therefore has to own what it needs, such as the address and
        // the storage, and must not reach back into the repository.
        auto listing = ReservaRepository(QString::fromStdString(_backend->baseUrl()), _storage).getLocations();
        const auto listed = waitForTask(std::move(listing));
        auto saving
            = ReservaRepository(QString::fromStdString(_backend->baseUrl()), _storage).salvarAlteracoes(space(u"s"_s));
        const auto saved = waitForTask(std::move(saving));

        QVERIFY2(listed.succeeded(), qPrintable(listed.failureText()));
        QCOMPARE(listed.value->at(0).name(), u"Centro"_s);
        QVERIFY2(saved.succeeded(), qPrintable(saved.failureText()));
        QCOMPARE(_backend->requests().size(), size_t(2));
    }
};

// Runs the tests with a QCoreApplication, which gives an event loop without needing a display. The
// .moc include after it is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestReservaRepository)
#include "test_reserva_repository.moc"

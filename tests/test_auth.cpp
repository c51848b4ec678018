/*
 * Checks login from the bytes on the wire to the token in the store, mostly by running the
 * repository or the service against a loopback TLS backend with scripted answers. Before each
 * test, init() builds a new backend, store, storage service and repository, so no request or token
 * carries over. A test queues its answer first, then waits for the login task, and then looks at
 * the outcome, the requests received and the stored token. Functions ending in _data supply the
 * rows for the test of the same name.
 */
#include "common/app_exception.h"
#include "models/strict_json.h"
#include "models/user_model.h"
#include "repositories/auth_repository.h"
#include "repositories/json_answer.h"
#include "services/auth_service.h"
#include "services/storage_service.h"

#include "scripted_backend.h"
#include "support/memory_store.h"
#include "support/task_wait.h"
#include "support/test_tls.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using backend_sim::ScriptedAnswer;
using backend_sim::ScriptedBackend;

// QTest columns hold their values as QVariant, so both optional types are declared as metatypes
// before a table uses them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// The repository puts this in front of the failures tested here; rows append the inner text, so an
// error of 42 reads as this prefix followed by "Exception: 42".
const QString wrap = u"Exception: Erro na comunicação com a API: "_s;

// No value stays no value, which lets a row script an answer without a Content-Type, as distinct
// from one with an empty value.
std::optional<std::string> asStd(const std::optional<QByteArray> &bytes)
{
    return bytes ? std::optional(bytes->toStdString()) : std::nullopt;
}

} // namespace

class TestAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedBackend> _backend;
    // Shared with _storage, so a test can make the store fail underneath the service that uses it.
    std::shared_ptr<MemoryStore> _store;
    std::shared_ptr<StorageService> _storage;
    std::shared_ptr<AuthRepository> _repository;

    // The token in the store now, or none.
    std::optional<QString> storedToken()
    {
        // A failed read returns a marker text instead of none, so that a broken store cannot pass
        // for an empty one.
        auto outcome = waitForTask(_storage->getToken());
        return outcome.succeeded() ? *outcome.value : std::optional<QString>(u"<store failed>"_s);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Called for its effect: it makes the certificates and has the process trust their
        // authority before the first client connects.
        TestTls::instance();
    }
    void init()
    {
        _backend = std::make_unique<ScriptedBackend>(TestTls::instance().trustedServer());
        _store = std::make_shared<MemoryStore>();
        _storage = std::make_shared<StorageService>(_store);
        // As the service registry makes it: the base URL followed by one "/".
        _repository = std::make_shared<AuthRepository>(QString::fromStdString(_backend->baseUrl()) + u"/"_s, _storage);
    }
    void cleanup()
    {
        // Users go before what they use: the repository before its storage, the storage before its
        // store, and the backend last.
        _repository.reset();
        _storage.reset();
        _store.reset();
        _backend.reset();
    }

    void userModelFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("email"); // null: fails
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("failure");

        QTest::newRow("both") << "{\"email\":\"a@b.c\",\"token\":\"t\"}"_ba << u"a@b.c"_s << u"t"_s << QString();
        // The expected email is empty but not null, so this row still counts as a success.
        QTest::newRow("other members ignored")
            << "{\"id\":3,\"token\":\"t\",\"email\":\"\",\"x\":null}"_ba << u""_s << u"t"_s << QString();
        // 100000000000000000000 is above the largest unsigned 64-bit number, about 1.8e19, and
        // 1e400 is above the largest double, about 1.8e308. Neither may spoil an answer whose
        // needed members are fine.
        QTest::newRow("other members beyond 64 bits and beyond a double's range")
            << "{\"id\":100000000000000000000,\"token\":\"t\",\"email\":\"e\",\"n\":[-1e400,{\"m\":1e400}]}"_ba
            << u"e"_s << u"t"_s << QString();
        QTest::newRow("escapes") << "{\"email\":\"jos\\u00e9\",\"token\":\"a\\\"b\"}"_ba << u"josé"_s << u"a\"b"_s
                                 << QString();
        QTest::newRow("keys written with escapes")
            << "{\"\\u0065mail\":\"e\",\"tok\\u0065n\":\"t\"}"_ba << u"e"_s << u"t"_s << QString();
        QTest::newRow("no email") << "{\"token\":\"t\"}"_ba << QString() << QString()
                                  << u"Resposta do login: \"email\" está ausente"_s;
        QTest::newRow("no token") << "{\"email\":\"e\"}"_ba << QString() << QString()
                                  << u"Resposta do login: \"token\" está ausente"_s;
        // A repeated member is an error; neither the first nor the last value wins.
        QTest::newRow("email twice") << "{\"email\":\"a\",\"token\":\"t\",\"email\":\"b\"}"_ba << QString() << QString()
                                     << u"Resposta do login: \"email\" aparece mais de uma vez"_s;
        QTest::newRow("email null") << "{\"email\":null,\"token\":\"t\"}"_ba << QString() << QString()
                                    << u"Resposta do login: \"email\" deve ser um texto, não null"_s;
        // Numbers, null and true are quoted in the message as they stand, while the two rows below
        // name an array or object by its kind.
        QTest::newRow("email number") << "{\"email\":1,\"token\":\"t\"}"_ba << QString() << QString()
                                      << u"Resposta do login: \"email\" deve ser um texto, não 1"_s;
        QTest::newRow("token array") << "{\"email\":\"e\",\"token\":[\"t\"]}"_ba << QString() << QString()
                                     << u"Resposta do login: \"token\" deve ser um texto, não uma lista"_s;
        QTest::newRow("token object") << "{\"email\":\"e\",\"token\":{}}"_ba << QString() << QString()
                                      << u"Resposta do login: \"token\" deve ser um texto, não um objeto"_s;
        QTest::newRow("token true") << "{\"email\":\"e\",\"token\":true}"_ba << QString() << QString()
                                    << u"Resposta do login: \"token\" deve ser um texto, não true"_s;
    }
    void userModelFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, email);
        QFETCH(QString, token);
        QFETCH(QString, failure);

        // The answer is put together by hand, so this test needs no backend; the charset makes the
        // parser read the body as UTF-8.
        BackendAnswer received;
        received.status = 200;
        received.contentType = "application/json; charset=utf-8"_ba;
        received.body = json;
        const auto answer = parseJsonAnswer(received);
        JsonObject object = requireObject(answer->root);
        try {
            const UserModel user = UserModel::fromJson(object);
            // Reached only if fromJson() did not throw, so a row that expects a failure stops
            // here. The test is for null, since an empty email is a valid expectation.
            QVERIFY2(!email.isNull(), "a record was built");
            QCOMPARE(user.email(), email);
            QCOMPARE(user.token(), token);
        } catch (const ConversionError &e) {
            // A row that expects success has an empty failure text, so an unexpected error fails
            // here and shows its message.
            QCOMPARE(textForm(e), failure);
        }
    }

    void loginOnTheWire_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("plain") << u"ana@ulovant.com"_s << u"segredo"_s
                               << "{\"email\":\"ana@ulovant.com\",\"password\":\"segredo\"}"_ba;
        // Blanks around the email and inside the password must arrive as typed; nothing on the way
        // trims them.
        QTest::newRow("untrimmed") << u"  ana@ulovant.com "_s << u" s e "_s
                                   << "{\"email\":\"  ana@ulovant.com \",\"password\":\" s e \"}"_ba;
        QTest::newRow("empty") << u""_s << u""_s << "{\"email\":\"\",\"password\":\"\"}"_ba;
        QTest::newRow("non-ascii as UTF-8")
            << u"joão@ulovant.com"_s << u"çé€"_s
            << "{\"email\":\"jo\xC3\xA3o@ulovant.com\",\"password\":\"\xC3\xA7\xC3\xA9\xE2\x82\xAC\"}"_ba;
        // The password is c, backslash, d, newline, e, tab. On the wire the backslash is doubled
        // and the two control characters take their short forms \n and \t.
        QTest::newRow("quote, backslash, control")
            << u"a\"b"_s << u"c\\d\ne\t"_s << "{\"email\":\"a\\\"b\",\"password\":\"c\\\\d\\ne\\t\"}"_ba;
    }
    void loginOnTheWire()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QByteArray, body);

        // A token already stored is not sent with the login.
        QVERIFY(waitForTask(_storage->saveToken(u"antigo"_s)).succeeded());
        _backend->enqueue({200, "application/json; charset=utf-8", "{\"token\":\"novo\",\"email\":\"e\"}"});
        const auto outcome = waitForTask(_repository->login(email, password));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));

        const auto requests = _backend->requests();
        // One login makes exactly one request. The check also has to pass before front() may be
        // used.
        QCOMPARE(requests.size(), size_t(1));
        const auto &request = requests.front();
        QCOMPARE(QString::fromStdString(request.method), u"PUT"_s);
        // The base URL ends in "/", and the target still has a single slash before Login.
        QCOMPARE(QString::fromStdString(request.target), u"/Login"_s);
        QCOMPARE(request.header("Content-Type"), std::optional<std::string>("application/json; charset=utf-8"));
        // The store holds "antigo" at this point, so a client that attached the stored token would
        // be caught here.
        QVERIFY(!request.header("Authorization"));
        // The comparison is byte for byte: the order of the keys and the absence of blanks are
        // part of what is checked.
        QCOMPARE(QByteArray::fromStdString(request.body), body);
    }

    void successfulLogin_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("token");

        // The é is two bytes, C3 A9. The same body serves several rows, and only the declared
        // charset decides how it reads.
        const QByteArray joseUtf8 = "{\"token\":\"tk\",\"email\":\"jos\xC3\xA9\"}"_ba;
        QTest::newRow("utf-8") << std::optional("application/json; charset=utf-8"_ba) << joseUtf8 << u"josé"_s
                               << u"tk"_s;
        QTest::newRow("UTF-8 in capitals")
            << std::optional("application/json; charset=UTF-8"_ba) << joseUtf8 << u"josé"_s << u"tk"_s;
        QTest::newRow("quoted charset") << std::optional("application/json;charset=\"utf-8\""_ba) << joseUtf8
                                        << u"josé"_s << u"tk"_s;
        // Without a charset each byte becomes one Latin-1 character: C3 reads as Ã and A9 as ©, so
        // the email has five characters instead of four.
        QTest::newRow("no charset: two characters")
            << std::optional("application/json"_ba) << joseUtf8 << u"josÃ©"_s << u"tk"_s;
        QTest::newRow("no content type: two characters")
            << std::optional<QByteArray>() << joseUtf8 << u"josÃ©"_s << u"tk"_s;
        // Here é is the single byte E9, which would not be valid UTF-8 in this place.
        QTest::newRow("latin1") << std::optional("application/json; charset=latin1"_ba)
                                << "{\"token\":\"tk\",\"email\":\"jos\xE9\"}"_ba << u"josé"_s << u"tk"_s;
        // Windows-1252 would make byte 80 a euro sign. The expected U+0080 shows that the byte is
        // taken over by its number.
        QTest::newRow("unknown charset reads latin-1")
            << std::optional("application/json; charset=windows-1252"_ba) << "{\"token\":\"\x80\",\"email\":\"e\"}"_ba
            << u"e"_s << u"\u0080"_s;
        // An empty token is accepted and stored as an empty text, which the final check tells
        // apart from no token at all.
        QTest::newRow("empty token, more members")
            << std::optional("application/json; charset=us-ascii"_ba)
            << "{\"id\":1,\"email\":\"e\",\"token\":\"\",\"roles\":[]}"_ba << u"e"_s << u""_s;
        // 18446744073709551616 is 2 to the power of 64, one more than an unsigned 64-bit integer
        // can hold.
        QTest::newRow("members nobody reads beyond 64 bits and a double's range")
            << std::optional("application/json"_ba)
            << "{\"id\":-100000000000000000000,\"token\":\"tk\",\"email\":\"e\",\"score\":1e400,\"n\":[18446744073709551616]}"_ba
            << u"e"_s << u"tk"_s;
        QTest::newRow("keys written with escapes")
            << std::optional("application/json"_ba) << "{\"\\u0074oken\":\"tk\",\"em\\u0061il\":\"e\"}"_ba << u"e"_s
            << u"tk"_s;
    }
    void successfulLogin()
    {
        QFETCH(std::optional<QByteArray>, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, email);
        QFETCH(QString, token);

        // Passing the body through std::string keeps its bytes unchanged, including those that are
        // not UTF-8.
        _backend->enqueue({200, asStd(contentType), body.toStdString()});
        const auto outcome = waitForTask(_repository->login(u"e"_s, u"p"_s));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(outcome.value->email(), email);
        QCOMPARE(outcome.value->token(), token);
        // The store must hold the token as decoded, the same text that the returned record
        // carries.
        QCOMPARE(storedToken(), std::optional(token));
    }

    void failedLogin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QByteArray>>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // the text form; ending in "..." compares only the start
        // What the store must hold afterwards: "antigo" if the login wrote nothing, "novo" if the
        // token was saved before the failure.
        QTest::addColumn<std::optional<QString>>("stored");

        const auto json = std::optional("application/json; charset=utf-8"_ba);
        const auto old = std::optional(u"antigo"_s);
        QTest::newRow("refused with error text") << 401 << json << "{\"error\":\"Credenciais inv\xC3\xA1lidas\"}"_ba
                                                 << wrap + u"Exception: Credenciais inválidas"_s << old;
        // An object without "error" gives the fallback text, and so does a null "error" in the
        // next row.
        QTest::newRow("refused without error")
            << 401 << json << "{}"_ba << wrap + u"Exception: Erro desconhecido no login"_s << old;
        QTest::newRow("refused with null error")
            << 400 << json << "{\"error\":null}"_ba << wrap + u"Exception: Erro desconhecido no login"_s << old;
        // A number under "error" is turned into text instead of being refused, unlike a number
        // under "token" or "email".
        QTest::newRow("error as a number") << 500 << json << "{\"error\":42}"_ba << wrap + u"Exception: 42"_s << old;
        // The dots leave open the parser's own detail, which follows the fixed start of the
        // message.
        QTest::newRow("error with an empty body")
            << 500 << json << QByteArray() << wrap + u"Resposta não é JSON válido: ..."_s << old;
        // This HTML answer has its status and reason in the message, while the JSON-typed answer
        // with an empty body above does not.
        QTest::newRow("error that is not json")
            << 502 << std::optional("text/html"_ba) << "<h1>Bad gateway</h1>"_ba
            << wrap + u"HTTP 502 Bad Gateway: Resposta não é JSON válido: ..."_s << old;
        QTest::newRow("error that is an array")
            << 400 << json << "[\"x\"]"_ba << wrap + u"Resposta não é um objeto JSON"_s << old;
        // Only status 200 is a success. A 201 is read as an error answer despite its token, has no
        // "error" member and so ends in the fallback text.
        QTest::newRow("201 with a token stores nothing") << 201 << json << "{\"token\":\"novo\",\"email\":\"e\"}"_ba
                                                         << wrap + u"Exception: Erro desconhecido no login"_s << old;
        // An answer without content is still parsed as JSON, so the empty body is what fails.
        QTest::newRow("204") << 204 << json << QByteArray() << wrap + u"Resposta não é JSON válido: ..."_s << old;
        QTest::newRow("200 not json") << 200 << json << "ok"_ba << wrap + u"Resposta não é JSON válido: ..."_s << old;
        QTest::newRow("200 array") << 200 << json << "[{\"token\":\"novo\"}]"_ba
                                   << wrap + u"Resposta não é um objeto JSON"_s << old;
        QTest::newRow("200 null") << 200 << json << "null"_ba << wrap + u"Resposta não é um objeto JSON"_s << old;
        QTest::newRow("200 without token stores nothing")
            << 200 << json << "{\"email\":\"e\"}"_ba << wrap + u"Resposta do login: \"token\" está ausente"_s << old;
        QTest::newRow("200 with a number token")
            << 200 << json << "{\"token\":7,\"email\":\"e\"}"_ba
            << wrap + u"Resposta do login: \"token\" deve ser um texto, não 7"_s << old;
        QTest::newRow("200 with a null token")
            << 200 << json << "{\"token\":null,\"email\":\"e\"}"_ba
            << wrap + u"Resposta do login: \"token\" deve ser um texto, não null"_s << old;
        // The token is saved before the email is read, so this login fails and yet replaces
        // "antigo". Reading both members before saving would change this row and the other two
        // that expect "novo".
        QTest::newRow("200 without email keeps the new token")
            << 200 << json << "{\"token\":\"novo\"}"_ba << wrap + u"Resposta do login: \"email\" está ausente"_s
            << std::optional(u"novo"_s);
        QTest::newRow("200 with a number email keeps the new token")
            << 200 << json << "{\"token\":\"novo\",\"email\":5}"_ba
            << wrap + u"Resposta do login: \"email\" deve ser um texto, não 5"_s << std::optional(u"novo"_s);
        QTest::newRow("200 with the token twice stores nothing")
            << 200 << json << "{\"token\":\"a\",\"email\":\"e\",\"t\\u006fken\":\"b\"}"_ba
            << wrap + u"Resposta do login: \"token\" aparece mais de uma vez"_s << old;
        // The token is sound and already saved when the repeated email is noticed, in contrast to
        // the row above.
        QTest::newRow("200 with the email twice keeps the new token")
            << 200 << json << "{\"token\":\"novo\",\"email\":\"a\",\"email\":\"b\"}"_ba
            << wrap + u"Resposta do login: \"email\" aparece mais de uma vez"_s << std::optional(u"novo"_s);
        // JSON allows no leading zero, so 01 makes the whole body invalid. Parsing ends before any
        // member is read, and the good token beside it is not saved.
        QTest::newRow("200 with a malformed number nobody reads stores nothing")
            << 200 << json << "{\"token\":\"novo\",\"email\":\"e\",\"n\":01}"_ba
            << wrap + u"Resposta não é JSON válido: ..."_s << old;
        QTest::newRow("error written with escapes")
            << 401 << json << "{\"\\u0065rror\":\"Negado\"}"_ba << wrap + u"Exception: Negado"_s << old;
        QTest::newRow("error beside numbers beyond 64 bits and a double's range")
            << 401 << json << "{\"code\":100000000000000000000,\"error\":\"Negado\",\"t\":[1e400]}"_ba
            << wrap + u"Exception: Negado"_s << old;
        // The number is shown as it was written; going through a double would have turned it into
        // minus infinity.
        QTest::newRow("error as a number beyond a double's range")
            << 500 << json << "{\"error\":-1e400}"_ba << wrap + u"Exception: -1e400"_s << old;
        // Error answers name themselves "Resposta de erro" in this message, where a 200 answer
        // says "Resposta do login".
        QTest::newRow("error twice") << 401 << json << "{\"error\":\"a\",\"error\":\"b\"}"_ba
                                     << wrap + u"Resposta de erro: \"error\" aparece mais de uma vez"_s << old;
        // Declared ASCII is taken strictly: E9 is 233, above 127, and is refused, whereas the
        // unknown charset in successfulLogin_data() falls back to Latin-1.
        QTest::newRow("ascii with a byte above 127")
            << 200 << std::optional("application/json; charset=US-ASCII"_ba)
            << "{\"token\":\"n\xE9\",\"email\":\"e\"}"_ba
            << wrap + u"Corpo da resposta em US-ASCII contém o byte 0xe9, acima de 127"_s << old;
        // In UTF-8 the byte E9 opens a sequence of three, but a quote follows it here, so decoding
        // fails before the JSON is looked at.
        QTest::newRow("malformed utf-8") << 200 << json << "{\"token\":\"n\xE9\",\"email\":\"e\"}"_ba
                                         << wrap + u"Corpo da resposta não é UTF-8 válido"_s << old;
        // The parameter has a name but no value. The body alone would log in, so the failure comes
        // from the header.
        QTest::newRow("content type that does not parse")
            << 200 << std::optional("application/json; charset"_ba) << "{\"token\":\"novo\",\"email\":\"e\"}"_ba
            << wrap + u"Content-Type da resposta inválido ..."_s << old;
        // A type without a subtype does not parse either, and that failure takes the place of the
        // server's own error text.
        QTest::newRow("error answer with a content type that does not parse")
            << 401 << std::optional("application"_ba) << "{\"error\":\"x\"}"_ba
            << wrap + u"Content-Type da resposta inválido ..."_s << old;
    }
    void failedLogin()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QByteArray>, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(std::optional<QString>, stored);

        // Starting from a known token lets the last check tell an untouched store from one that
        // was erased or overwritten.
        QVERIFY(waitForTask(_storage->saveToken(u"antigo"_s)).succeeded());
        _backend->enqueue({status, asStd(contentType), body.toStdString()});
        const auto outcome = waitForTask(_repository->login(u"ana@ulovant.com"_s, u"errada"_s));
        // Checked first, so that a login that never ended is not mistaken for one that failed.
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failedWith<AppException>());
        // chopped(3) removes the dots, and the actual text must begin with what is left.
        if (failure.endsWith(u"..."_s))
            QVERIFY2(outcome.failureText().startsWith(failure.chopped(3)), qPrintable(outcome.failureText()));
        else
            QCOMPARE(outcome.failureText(), failure);
        QCOMPARE(storedToken(), stored);
        // A failed login is not tried again, whatever the status.
        QCOMPARE(_backend->requests().size(), size_t(1));
    }

    // The login screen puts "Erro no login: " in front of this text form.
    void refusalIsTheWorkedExample()
    {
        // The answer names no charset, but its text is plain ASCII and reads the same in Latin-1
        // and UTF-8.
        _backend->enqueue({401, "application/json", "{\"error\":\"Usuario ou senha invalidos\"}"});
        AuthService service(_repository);
        const auto outcome = waitForTask(service.login(u"a"_s, u"b"_s));
        // The service passes the repository's failure on without adding a prefix of its own.
        QCOMPARE(u"Erro no login: "_s + outcome.failureText(),
                 u"Erro no login: Exception: Erro na comunicação com a API: Exception: Usuario ou senha invalidos"_s);
    }

    void storeThatCannotBeWritten()
    {
        // The backend accepts the login, so the only thing that can fail is saving the token.
        _store->setFailing(true);
        _backend->enqueue({200, "application/json", "{\"token\":\"novo\",\"email\":\"e\"}"});
        const auto outcome = waitForTask(_repository->login(u"a"_s, u"b"_s));
        QCOMPARE(outcome.failureText(), wrap + u"memory store unavailable"_s);
        // The store has to work again before it is read, or storedToken() would return its failure
        // marker.
        _store->setFailing(false);
        QCOMPARE(storedToken(), std::optional<QString>());
    }

    void refusedConnection()
    {
        // Listening on a port picked by the system and closing it again yields a port where a
        // connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();

        AuthRepository repository(u"https://127.0.0.1:%1/"_s.arg(port), _storage);
        const auto outcome = waitForTask(repository.login(u"a"_s, u"b"_s));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.failureText(), wrap + u"Connection refused"_s);
        // Nothing saved a token in this test and init() made a new store, so none may be there.
        QCOMPARE(storedToken(), std::optional<QString>());
    }

    void untrustedCertificate()
    {
        ScriptedBackend untrusted(TestTls::instance().untrustedServer());
        // The queued answer would log in. If the client let the certificate through, the outcome
        // and the stored token would both show it.
        untrusted.enqueue({200, "application/json", "{\"token\":\"novo\",\"email\":\"e\"}"});
        AuthRepository repository(QString::fromStdString(untrusted.baseUrl()) + u"/"_s, _storage);
        const auto outcome = waitForTask(repository.login(u"a"_s, u"b"_s));
        QVERIFY(outcome.finished);
        // Only the start is compared, because the TLS library's own detail may follow.
        QVERIFY2(outcome.failureText().startsWith(wrap + u"SSL handshake failed"_s), qPrintable(outcome.failureText()));
        // The handshake fails before HTTP begins, so the email and password never reach the
        // server.
        QVERIFY(untrusted.requests().empty());
        QCOMPARE(storedToken(), std::optional<QString>());
    }

    void serviceLogsInAndDropsTheRecord()
    {
        _backend->enqueue({200, "application/json", "{\"token\":\"tk1\",\"email\":\"e\"}"});
        AuthService service(_repository);
        const auto outcome = waitForTask(service.login(u" e "_s, u""_s));
        // Only success is checked, not a value: the token has to be found in the store instead.
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(storedToken(), std::optional(u"tk1"_s));
        // The service, like the repository, leaves the blanks around the email and the empty
        // password as they are.
        QCOMPARE(QByteArray::fromStdString(_backend->requests().front().body),
                 "{\"email\":\" e \",\"password\":\"\"}"_ba);
    }

    // Every call has its own client: no connection is shared, and overlapping logins each end.
    void callsShareNoConnection()
    {
        _backend->enqueue({200, "application/json", "{\"token\":\"um\",\"email\":\"e\"}"});
        _backend->enqueue({200, "application/json", "{\"token\":\"dois\",\"email\":\"e\"}"});
        _backend->enqueue({200, "application/json", "{\"token\":\"tres\",\"email\":\"e\"}"});
        // The first login ends before the others start, which would give a kept-alive connection
        // the chance to be used again.
        QVERIFY(waitForTask(_repository->login(u"a"_s, u"b"_s)).succeeded());
        AuthService service(_repository);
        // Both calls are made before either is waited for, so neither may depend on the other
        // having finished.
        auto first = service.login(u"a"_s, u"b"_s);
        auto second = service.login(u"a"_s, u"b"_s);
        QVERIFY(waitForTask(std::move(first)).succeeded());
        QVERIFY(waitForTask(std::move(second)).succeeded());

        const auto requests = _backend->requests();
        QCOMPARE(requests.size(), size_t(3));
        // Each connection has its own client port, so three different ports mean three
        // connections. All three pairs are compared.
        QVERIFY(requests[0].clientPort != requests[1].clientPort);
        QVERIFY(requests[0].clientPort != requests[2].clientPort);
        QVERIFY(requests[1].clientPort != requests[2].clientPort);
    }

    // The repository outlives nothing it needs: a login under way survives the loss of its owner.
    void loginOutlivesItsRepository()
    {
        _backend->enqueue({200, "application/json", "{\"token\":\"tk\",\"email\":\"e\"}"});
        // A separate repository with the same address and storage, so that it can be destroyed
        // without touching the shared one.
        auto repository = std::make_unique<AuthRepository>(_repository->baseUrl(), _storage);
        auto call = repository->login(u"a"_s, u"b"_s);
        // Destroyed while the call is still pending: the task must hold for itself whatever it
        // needs to finish and save the token.
        repository.reset();
        const auto outcome = waitForTask(std::move(call));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(storedToken(), std::optional(u"tk"_s));
    }
};

// The tests need an event loop for their network calls but no windows, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestAuth)
#include "test_auth.moc"

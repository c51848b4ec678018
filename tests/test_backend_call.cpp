#include "common/app_exception.h"
#include "repositories/backend_call.h"
#include "repositories/body_charset.h"
#include "repositories/media_type.h"
#include "services/storage_service.h"

#include "support/memory_store.h"
#include "support/task_wait.h"

#include <QStandardPaths>
#include <QTest>

#include <simdjson.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(BodyCharset)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// The failure's kind, as a word the tables can name.
QString kindOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &) {
        return u"app"_s;
    } catch (const MediaTypeError &) {
        return u"mediaType"_s;
    } catch (const CharsetError &) {
        return u"charset"_s;
    } catch (const JsonError &) {
        return u"json"_s;
    } catch (const ConversionError &) {
        return u"conversion"_s;
    } catch (const TransportError &) {
        return u"transport"_s;
    } catch (...) {
        return u"other"_s;
    }
}

QString describe(const std::exception_ptr &failure)
{
    return failure ? textForm(failure) : QString();
}

template<typename Work>
std::exception_ptr failureOf(Work work)
{
    try {
        work();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

BackendAnswer answerOf(int status, std::optional<QByteArray> contentType, QByteArray body)
{
    BackendAnswer answer;
    answer.status = status;
    answer.contentType = std::move(contentType);
    answer.body = std::move(body);
    return answer;
}

const BackendEndpoint loginLike{"PUT", 200, QString(), u"Erro desconhecido no login"_s};
const BackendEndpoint prefixed{"POST", 200, u"Erro ao obter: "_s, u"Erro desconhecido"_s};

} // namespace

class TestBackendCall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void mediaTypeParses_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("subtype");
        QTest::addColumn<QByteArray>("charset");

        QTest::newRow("bare") << "application/json"_ba << "application"_ba << "json"_ba << QByteArray();
        QTest::newRow("token value") << "text/plain;charset=UTF-8"_ba << "text"_ba << "plain"_ba << "UTF-8"_ba;
        QTest::newRow("whitespace around ; and the whole")
            << " \tapplication/json ; charset=utf-8 ;\tq=1 "_ba << "application"_ba << "json"_ba << "utf-8"_ba;
        QTest::newRow("name in capitals") << "application/json; CharSet=latin1"_ba << "application"_ba << "json"_ba
                                          << "latin1"_ba;
        QTest::newRow("quoted value") << "application/json; charset=\"utf-8\""_ba << "application"_ba << "json"_ba
                                      << "utf-8"_ba;
        QTest::newRow("quoted with escapes and separators")
            << "a/b; charset=\"u\\\"t;f=8\\\\\""_ba << "a"_ba << "b"_ba << "u\"t;f=8\\"_ba;
        QTest::newRow("quoted empty") << "a/b; charset=\"\""_ba << "a"_ba << "b"_ba << ""_ba;
        QTest::newRow("first charset counts") << "a/b; charset=us-ascii; charset=utf-8"_ba << "a"_ba << "b"_ba
                                              << "us-ascii"_ba;
        QTest::newRow("empty parameters skipped") << "a/b;;charset=l1;"_ba << "a"_ba << "b"_ba << "l1"_ba;
        QTest::newRow("other parameters only") << "a/b; boundary=x"_ba << "a"_ba << "b"_ba << QByteArray();
        QTest::newRow("token characters") << "application/vnd.api+json; x-y_z=!#$%&'*+-.^_`|~09"_ba
                                          << "application"_ba << "vnd.api+json"_ba << QByteArray();
        QTest::newRow("obs-text in quotes") << "a/b; title=\"\xE9t\xE9\"; charset=cp819"_ba << "a"_ba << "b"_ba
                                            << "cp819"_ba;
    }
    void mediaTypeParses()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, subtype);
        QFETCH(QByteArray, charset);

        const MediaType parsed = parseMediaType(header.toStdString());
        QCOMPARE(QByteArray::fromStdString(parsed.type), type);
        QCOMPARE(QByteArray::fromStdString(parsed.subtype), subtype);
        const std::optional<std::string> value = parsed.parameter("charset");
        QCOMPARE(value.has_value(), !charset.isNull());
        if (value)
            QCOMPARE(QByteArray::fromStdString(*value), charset);
    }

    void mediaTypeRejects_data()
    {
        QTest::addColumn<QByteArray>("header");

        QTest::newRow("empty") << ""_ba;
        QTest::newRow("blank") << "   "_ba;
        QTest::newRow("no subtype") << "application"_ba;
        QTest::newRow("empty subtype") << "application/"_ba;
        QTest::newRow("empty type") << "/json"_ba;
        QTest::newRow("space before slash") << "application /json"_ba;
        QTest::newRow("space after slash") << "application/ json"_ba;
        QTest::newRow("two subtypes") << "a/b/c"_ba;
        QTest::newRow("junk after subtype") << "a/b c"_ba;
        QTest::newRow("parameter without value") << "a/b; charset"_ba;
        QTest::newRow("parameter with empty value") << "a/b; charset="_ba;
        QTest::newRow("space before =") << "a/b; charset =utf-8"_ba;
        QTest::newRow("space after =") << "a/b; charset= utf-8"_ba;
        QTest::newRow("separator in token value") << "a/b; charset=utf/8"_ba;
        QTest::newRow("unclosed quote") << "a/b; charset=\"utf-8"_ba;
        QTest::newRow("backslash at the end") << "a/b; charset=\"utf-8\\"_ba;
        QTest::newRow("junk after quoted value") << "a/b; charset=\"utf-8\"x"_ba;
        QTest::newRow("control character in quotes") << "a/b; charset=\"ut\x01\""_ba;
        QTest::newRow("non-ASCII in token") << "a/b; charset=utf\xE9"_ba;
        QTest::newRow("comma list of two types") << "text/html, application/json"_ba;
    }
    void mediaTypeRejects()
    {
        QFETCH(QByteArray, header);
        const auto failure = failureOf([&] { parseMediaType(header.toStdString()); });
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), u"mediaType"_s);
    }

    void charsetNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<BodyCharset>("charset");

        for (const char *name : {"utf-8", "csutf8", "UTF-8", "CsUtf8"})
            QTest::newRow(name) << QByteArray(name) << BodyCharset::Utf8;
        for (const char *name : {"us-ascii", "us", "ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
                                 "iso_646.irv:1991", "iso646-us", "ibm367", "cp367", "csascii", "US-ASCII",
                                 "ANSI_X3.4-1968", "IBM367"})
            QTest::newRow(name) << QByteArray(name) << BodyCharset::UsAscii;
        for (const char *name : {"iso-8859-1", "iso_8859-1", "iso_8859-1:1987", "iso-ir-100", "latin1", "l1",
                                 "ibm819", "cp819", "csisolatin1", "ISO-8859-1", "Latin1"})
            QTest::newRow(name) << QByteArray(name) << BodyCharset::Iso88591;
        for (const char *name : {"utf8", "utf-16", "windows-1252", "", "utf-8 ", "us-ascii2", "ascii7"})
            QTest::newRow(qPrintable(u"unknown '%1'"_s.arg(QLatin1StringView(name)))) << QByteArray(name)
                                                                                  << BodyCharset::Iso88591;
    }
    void charsetNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(BodyCharset, charset);
        QCOMPARE(charsetOfName(name.toStdString()), charset);
    }

    void charsetOfHeader_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("contentType");
        QTest::addColumn<BodyCharset>("charset");

        QTest::newRow("no header") << std::optional<QByteArray>() << BodyCharset::Iso88591;
        QTest::newRow("no charset") << std::optional("application/json"_ba) << BodyCharset::Iso88591;
        QTest::newRow("utf-8") << std::optional("application/json; charset=utf-8"_ba) << BodyCharset::Utf8;
        QTest::newRow("UTF-8 in capitals") << std::optional("application/json; CHARSET=UTF-8"_ba)
                                           << BodyCharset::Utf8;
        QTest::newRow("quoted") << std::optional("application/json; charset=\"utf-8\""_ba) << BodyCharset::Utf8;
        QTest::newRow("ascii") << std::optional("text/plain; charset=ascii"_ba) << BodyCharset::UsAscii;
        QTest::newRow("unknown name") << std::optional("text/plain; charset=utf-16"_ba) << BodyCharset::Iso88591;
    }
    void charsetOfHeader()
    {
        QFETCH(std::optional<QByteArray>, contentType);
        QFETCH(BodyCharset, charset);
        QCOMPARE(charsetOfContentType(contentType), charset);
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<BodyCharset>("charset");
        QTest::addColumn<QString>("text"); // null: a CharsetError

        QTest::newRow("utf-8") << "{\"a\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x97\"}"_ba << BodyCharset::Utf8
                               << u"{\"a\":\"é€🚗\"}"_s;
        QTest::newRow("utf-8 empty") << QByteArray() << BodyCharset::Utf8 << u""_s;
        QTest::newRow("utf-8 lone continuation") << "a\x80"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 cut short") << "\xC3"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 overlong") << "\xC0\xAF"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 surrogate") << "\xED\xA0\x80"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 latin-1 byte") << "caf\xE9"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("latin-1 utf-8 bytes become two characters") << "\xC3\xA9"_ba << BodyCharset::Iso88591
                                                                   << u"Ã©"_s;
        QTest::newRow("latin-1 every high byte") << "\x80\xA0\xE9\xFF"_ba << BodyCharset::Iso88591
                                                 << u"\u0080\u00A0é\u00FF"_s;
        QTest::newRow("latin-1 ascii only") << "{\"a\":1}"_ba << BodyCharset::Iso88591 << u"{\"a\":1}"_s;
        QTest::newRow("ascii") << "{\"a\":\"b\"}"_ba << BodyCharset::UsAscii << u"{\"a\":\"b\"}"_s;
        QTest::newRow("ascii byte 127") << "\x7F"_ba << BodyCharset::UsAscii << u"\u007F"_s;
        QTest::newRow("ascii byte 128") << "ab\x80"_ba << BodyCharset::UsAscii << QString();
        QTest::newRow("ascii utf-8 letter") << "\xC3\xA9"_ba << BodyCharset::UsAscii << QString();
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(BodyCharset, charset);
        QFETCH(QString, text);

        std::string decoded;
        const auto failure = failureOf([&] { decoded = decodeBody(bytes.toStdString(), charset); });
        if (text.isNull()) {
            QVERIFY(failure);
            QCOMPARE(kindOf(failure), u"charset"_s);
            return;
        }
        QVERIFY2(!failure, qPrintable(describe(failure)));
        QCOMPARE(QString::fromStdString(decoded), text);
        QVERIFY(decoded.capacity() >= decoded.size() + simdjson::SIMDJSON_PADDING);
    }

    // The decoded text can be handed to simdjson as it is.
    void decodedTextParsesInPlace()
    {
        const BackendAnswer answer = answerOf(200, "application/json"_ba, "{\"nome\":\"Jos\xE9\"}"_ba);
        const std::string text = bodyText(answer);
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        QCOMPARE(parser.parse(text.data(), text.size(), false).get(root), simdjson::SUCCESS);
        std::string_view name;
        QCOMPARE(root["nome"].get(name), simdjson::SUCCESS);
        QCOMPARE(QString::fromUtf8(name.data(), qsizetype(name.size())), u"José"_s);
    }

    void bodyTextFailures_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");

        QTest::newRow("header does not parse") << "application json"_ba << "{}"_ba << u"mediaType"_s;
        QTest::newRow("empty header") << ""_ba << "{}"_ba << u"mediaType"_s;
        QTest::newRow("ascii above 127") << "application/json; charset=us-ascii"_ba << "{\"a\":\"\xE9\"}"_ba
                                         << u"charset"_s;
        QTest::newRow("malformed utf-8") << "application/json; charset=utf-8"_ba << "{\"a\":\"\xE9\"}"_ba
                                         << u"charset"_s;
    }
    void bodyTextFailures()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        const auto failure = failureOf([&] { bodyText(answerOf(200, contentType, body)); });
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), kind);
    }

    void errorAnswer_data()
    {
        QTest::addColumn<QByteArray>("contentType"); // null: no header
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withPrefix");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // the failure's text form; null: not checked

        const QByteArray json = "application/json; charset=utf-8"_ba;
        QTest::newRow("error text") << json << "{\"error\":\"Senha inválida\"}"_ba << false << u"app"_s
                                    << u"Exception: Senha inválida"_s;
        QTest::newRow("error text with prefix") << json << "{\"error\":\"sem acesso\"}"_ba << true << u"app"_s
                                                << u"Exception: Erro ao obter: sem acesso"_s;
        QTest::newRow("escapes resolved") << json << "{\"error\":\"a\\\"b\\u00e9\\n\"}"_ba << false << u"app"_s
                                          << u"Exception: a\"bé\n"_s;
        QTest::newRow("empty error text") << json << "{\"error\":\"\"}"_ba << false << u"app"_s
                                          << u"Exception: "_s;
        QTest::newRow("absent") << json << "{\"message\":\"x\"}"_ba << false << u"app"_s
                                << u"Exception: Erro desconhecido no login"_s;
        QTest::newRow("null") << json << "{\"error\":null}"_ba << false << u"app"_s
                              << u"Exception: Erro desconhecido no login"_s;
        QTest::newRow("null with prefix") << json << "{\"error\":null}"_ba << true << u"app"_s
                                          << u"Exception: Erro ao obter: Erro desconhecido"_s;
        QTest::newRow("first of two") << json << "{\"error\":\"um\",\"error\":\"dois\"}"_ba << false << u"app"_s
                                      << u"Exception: um"_s;
        QTest::newRow("leading zeros are not json") << json << "{\"error\": 0042 }"_ba << false << u"json"_s
                                                    << QString();
        QTest::newRow("number as written") << json << "{\"error\": -1.50e+3 ,\"b\":1}"_ba << false << u"app"_s
                                           << u"Exception: -1.50e+3"_s;
        QTest::newRow("largest integer as written") << json << "{\"error\":18446744073709551615}"_ba << false
                                                    << u"app"_s << u"Exception: 18446744073709551615"_s;
        QTest::newRow("minus zero as written") << json << "{\"error\":-0.0}"_ba << false << u"app"_s
                                               << u"Exception: -0.0"_s;
        QTest::newRow("true") << json << "{\"error\":true}"_ba << false << u"app"_s << u"Exception: true"_s;
        QTest::newRow("false") << json << "{\"error\" : false\n}"_ba << false << u"app"_s << u"Exception: false"_s;
        QTest::newRow("object compact") << json << "{\"error\": { \"code\" : 7, \"msg\" : \"a b\\\" c\" } }"_ba
                                        << true << u"app"_s << u"Exception: Erro ao obter: {\"code\":7,\"msg\":\"a b\\\" c\"}"_s;
        QTest::newRow("array compact") << json << "{\"error\":[ 1 , \"x y\" , null ]}"_ba << false << u"app"_s
                                       << u"Exception: [1,\"x y\",null]"_s;
        QTest::newRow("empty body") << json << QByteArray() << false << u"json"_s << QString();
        QTest::newRow("not json") << json << "<html>erro</html>"_ba << false << u"json"_s << QString();
        QTest::newRow("object cut short") << json << "{\"error\":\"x\""_ba << false << u"json"_s << QString();
        QTest::newRow("bad json after the member") << json << "{\"error\":\"x\",\"a\":[1,}"_ba << false << u"json"_s
                                                   << QString();
        QTest::newRow("trailing junk") << json << "{\"error\":\"x\"} {}"_ba << false << u"json"_s << QString();
        QTest::newRow("array") << json << "[{\"error\":\"x\"}]"_ba << false << u"conversion"_s << QString();
        QTest::newRow("number") << json << "401"_ba << false << u"conversion"_s << QString();
        QTest::newRow("null document") << json << "null"_ba << false << u"conversion"_s << QString();
        QTest::newRow("string document") << json << "\"erro\""_ba << false << u"conversion"_s << QString();
        QTest::newRow("no header reads latin-1") << QByteArray() << "{\"error\":\"\xC3\xA9\"}"_ba << false
                                                 << u"app"_s << u"Exception: Ã©"_s;
        QTest::newRow("header does not parse") << "json"_ba << "{\"error\":\"x\"}"_ba << false << u"mediaType"_s
                                               << QString();
        QTest::newRow("ascii above 127") << "application/json; charset=us-ascii"_ba << "{\"error\":\"\xE9\"}"_ba
                                         << false << u"charset"_s << QString();
        QTest::newRow("too deep") << json << QByteArray(5000, '[') + QByteArray(5000, ']') << false << u"json"_s
                                  << QString();
    }
    void errorAnswer()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, withPrefix);
        QFETCH(QString, kind);
        QFETCH(QString, text);

        const BackendAnswer answer =
            answerOf(401, contentType.isNull() ? std::nullopt : std::optional(contentType), body);
        const auto failure = failureOf([&] { throwErrorAnswer(answer, withPrefix ? prefixed : loginLike); });
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), kind);
        if (!text.isNull())
            QCOMPARE(textForm(failure), text);
        else
            QVERIFY(!textForm(failure).isEmpty());
    }

    void notJsonTextForm()
    {
        const auto failure = failureOf([] { throwErrorAnswer(answerOf(500, std::nullopt, QByteArray()), loginLike); });
        QVERIFY(textForm(failure).startsWith(u"Resposta não é JSON válido: "_s));
    }

    void communicationFailureWrapsTextForm()
    {
        const auto wrap = [](auto failure) {
            return communicationFailure(std::make_exception_ptr(failure)).message();
        };
        QCOMPARE(wrap(AppException(u"Senha inválida"_s)),
                 u"Erro na comunicação com a API: Exception: Senha inválida"_s);
        QCOMPARE(wrap(TransportError(u"Connection refused"_s)), u"Erro na comunicação com a API: Connection refused"_s);
        QCOMPARE(wrap(StoreError("keyring locked")), u"Erro na comunicação com a API: keyring locked"_s);
        QCOMPARE(textForm(communicationFailure(std::make_exception_ptr(AppException(u"T"_s)))),
                 u"Exception: Erro na comunicação com a API: Exception: T"_s);
    }

    void guardedWrapsEveryFailure()
    {
        auto failing = []() -> QCoro::Task<int> {
            co_await std::suspend_never{};
            throw JsonError(u"Resposta não é JSON válido: x"_s);
        };
        const auto outcome = waitForTask(guarded(failing()));
        QVERIFY(outcome.finished);
        QCOMPARE(kindOf(outcome.failure), u"app"_s);
        QCOMPARE(outcome.failureText(), u"Exception: Erro na comunicação com a API: Resposta não é JSON válido: x"_s);

        auto succeeding = []() -> QCoro::Task<int> { co_return 7; };
        const auto success = waitForTask(guarded(succeeding()));
        QVERIFY(success.succeeded());
        QCOMPARE(*success.value, 7);
    }

    void requireTokenWithoutToken()
    {
        StorageService storage(std::make_shared<MemoryStore>());
        const auto outcome = waitForTask(requireToken(storage));
        QVERIFY(outcome.finished);
        QCOMPARE(kindOf(outcome.failure), u"app"_s);
        QCOMPARE(outcome.failureText(), u"Exception: Usuário não autenticado"_s);
    }

    void requireTokenGivesStoredText_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("token") << u"abc.def"_s;
        QTest::newRow("empty") << u""_s;
    }
    void requireTokenGivesStoredText()
    {
        QFETCH(QString, token);
        StorageService storage(std::make_shared<MemoryStore>());
        QVERIFY(waitForTask(storage.saveToken(token)).succeeded());
        const auto outcome = waitForTask(requireToken(storage));
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, token);
        QVERIFY(!outcome.value->isNull());
    }

    void compactBody()
    {
        nlohmann::ordered_json body;
        body["zeta"] = " a ";
        body["alfa"] = "";
        body["n"] = 1;
        body["nested"] = {{"é", true}};
        QCOMPARE(compactJsonBody(body), "{\"zeta\":\" a \",\"alfa\":\"\",\"n\":1,\"nested\":{\"\xC3\xA9\":true}}"_ba);
    }
};

QTEST_GUILESS_MAIN(TestBackendCall)
#include "test_backend_call.moc"

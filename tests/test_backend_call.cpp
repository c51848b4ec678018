/*
 * Tests the path of a backend call from its parts up to the whole: reading a Content-Type header,
 * choosing a charset, decoding a body, turning an error answer into an exception, then sending
 * real requests to loopback servers and wrapping their failures. Most tests are pairs in which a
 * _data slot fills a table and its partner runs once per row. Failures are kept as exception
 * pointers, by failureOf for plain calls and by waitForTask for coroutines, and compared as a word
 * from kindOf or as their text form. A new ScriptedBackend stands ready for each row and must be
 * given its answers before the call; tests about exact bytes run a FaultServer of their own.
 */
#include "common/app_exception.h"
#include "repositories/arriving_body.h"
#include "repositories/backend_answer.h"
#include "repositories/backend_call.h"
#include "repositories/body_charset.h"
#include "repositories/media_type.h"
#include "services/storage_service.h"

#include "scripted_backend.h"
#include "support/fault_server.h"
#include "support/memory_store.h"
#include "support/request_headers.h"
#include "support/task_wait.h"
#include "support/test_tls.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, which has to know each
// column type. The macro specialises a Qt template, so these lines stay at global scope, outside
// the unnamed namespace and ahead of the first table that uses the types.
Q_DECLARE_METATYPE(BodyCharset)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The failure's kind, as a word the tables can name.
QString kindOf(const std::exception_ptr &failure)
{
    // A null pointer means the call succeeded. It has to be sorted out first, since
    // std::rethrow_exception must not be given a null pointer; successStatusOnly and rawAnswers
    // compare with this word.
    if (!failure)
        return u"none"_s;
    // Throwing the exception again is the way to learn the type behind an exception_ptr. Handlers
    // are tried from top to bottom, so if one of these types derives from another, the derived one
    // has to stand above its base.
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
        // A type outside the list still gets a word, so a row that expects another kind fails in
        // its comparison and the exception does not escape from the test.
        return u"other"_s;
    }
}

// Giving an empty text for a null pointer lets this serve as the message of QVERIFY2(!failure,
// ...), where the passing case is the one without a failure.
QString describe(const std::exception_ptr &failure)
{
    return failure ? textForm(failure) : QString();
}

// Runs the work and hands back what it threw, or a null pointer when it returned normally. The
// exception_ptr keeps the exception object alive after the handler ends, so kindOf and textForm
// can throw it again later, as often as they like.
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

// Builds an answer without any network, for the tests of decoding and of error answers. A
// contentType of nullopt stands for an answer without that header, which is not the same as an
// empty header. The reason phrase is left at its default; notJsonNamesTheStatus sets it
// afterwards.
BackendAnswer answerOf(int status, std::optional<QByteArray> contentType, QByteArray body)
{
    BackendAnswer answer;
    answer.status = status;
    answer.contentType = std::move(contentType);
    answer.body = std::move(body);
    return answer;
}

// An authenticated call as the reservation calls make it: the token step, then the wrapped block.
QCoro::Task<BackendAnswer> authenticatedCall(StorageService &storage, BackendEndpoint endpoint, QUrl url,
                                             QByteArray body)
{
    // The token is awaited outside wrapCommunicationFailures, so a missing token or a failing
    // store reaches the caller in its own words; failures of the call below gain the communication
    // prefix. Moving this step into the wrapped part would break authenticatedCalls and
    // unreadableStoreIsNotWrapped. The storage is held by reference and must outlive the task.
    QCoro::Task<QString> reading = requireToken(storage);
    const QString token = co_await std::move(reading);
    QCoro::Task<BackendAnswer> call
        = wrapCommunicationFailures(callEndpoint(std::move(endpoint), std::move(url), std::move(body), token));
    co_return co_await std::move(call);
}

// The two endpoints differ in how they word an error answer. For {"error":null} this one, with an
// empty prefix, gives "Erro desconhecido no login", while the one below puts its prefix first and
// gives "Erro ao obter: Erro desconhecido". Both take 200 as success; tests that need another
// status or limit change a copy.
const BackendEndpoint loginLike{"PUT", 200, QString(), u"Erro desconhecido no login"_s};
const BackendEndpoint prefixed{"POST", 200, u"Erro ao obter: "_s, u"Erro desconhecido"_s};

} // namespace

// The least length of a body the tests' readers ahead take.
constexpr qint64 aheadTakesMoreThan = qint64(8) * 1024 * 1024;

// A call with a reader ahead is received over a connection of its own, on the calling thread;
// one without, through Qt's network thread. Tables of what goes over the wire run through both.
std::shared_ptr<ArrivingBody> aheadIf(bool readAhead)
{
    // Without a reader the call gets a null pointer, which selects the way through Qt's network
    // thread.
    if (!readAhead)
        return {};
    // The reader does nothing with the text, because the tables that use it are only about the way
    // of receiving. Their bodies are far shorter than 8 MiB, so what matters is that a reader is
    // present, not what it reads.
    return std::make_shared<ArrivingBody>(aheadTakesMoreThan,
                                          [](std::string_view, const ArrivingText &, const std::function<void()> &) {});
}

// Within limits that any of the tests' bodies fits.
const AnswerLimit generousLimit{200, 64 * 1024 * 1024, 64 * 1024 * 1024};

// A row of a table with the column "readAhead" first, named for the way it is received.
QTestData &receivingRow(bool readAhead, const char *name)
{
    // The name "chunked" becomes "chunked, own connection" or "chunked, Qt's network thread"; an
    // empty name leaves just the way of receiving. This keeps the tags of the two variants apart.
    // The flag is streamed here already, so "readAhead" must be the table's first column and the
    // caller goes on with the second.
    const QString receiving = readAhead ? u"own connection"_s : u"Qt's network thread"_s;
    const QString tag = *name ? QString::fromLatin1(name) + u", "_s + receiving : receiving;
    return QTest::newRow(qPrintable(tag)) << readAhead;
}

// Calls addRows(row, readAhead) for each way of receiving; row(name) adds a row received that way.
template<typename AddRows>
void forEachReceiving(AddRows addRows)
{
    // Every row is written once and added twice. The inner lambda names its return type because
    // QTestData cannot be copied: the caller has to get the reference, to stream the other columns
    // into it. The flag is passed along too, for a row whose expected result depends on the way of
    // receiving, such as "broken chunk" in rawAnswers_data.
    for (const bool readAhead : {false, true})
        addRows([readAhead](const char *name) -> QTestData & { return receivingRow(readAhead, name); }, readAhead);
}

// Qt Test finds the tests through the meta-object, so every private slot that is not one of the
// four special ones or a _data table is run as a test. QVERIFY and QCOMPARE return from the
// function they stand in when they fail, which inside a lambda ends only the lambda.
class TestBackendCall : public QObject {
    Q_OBJECT

    std::unique_ptr<backend_sim::ScriptedBackend> _backend;

    // Reads the address of the server that init() made for the current row, so a URL from here
    // must not be kept from one row to the next.
    QUrl backendUrl(const QString &path) const { return joinUrl(QString::fromStdString(_backend->baseUrl()), path); }

private slots:
    void initTestCase()
    {
        // Moves the QStandardPaths locations to ones meant for tests, so nothing that stores a
        // file there touches the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        // The first call makes the certificates and puts their CA into the default SSL
        // configuration. Doing it here, before any connection, means that every client in this
        // process finds the CA in place, and that certificates which cannot be made stop the run
        // at once.
        TestTls::instance();
    }
    // Runs before each row, not just once per test. Some rows leave their queued answer unused,
    // and others count the requests the server has seen; with one server for all of them, those
    // leftovers would reach the next row.
    void init() { _backend = std::make_unique<backend_sim::ScriptedBackend>(TestTls::instance().trustedServer()); }
    void cleanup() { _backend.reset(); }

    // In the charset column a null QByteArray means that the header has no such parameter, while
    // ""_ba means that it has one with an empty value. The two must not be swapped, since the test
    // tells them apart by isNull().
    void mediaTypeParses_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("subtype");
        QTest::addColumn<QByteArray>("charset");

        QTest::newRow("bare") << "application/json"_ba
                              << "application"_ba
                              << "json"_ba << QByteArray();
        QTest::newRow("token value") << "text/plain;charset=UTF-8"_ba
                                     << "text"_ba
                                     << "plain"_ba
                                     << "UTF-8"_ba;
        // Blanks and tabs are accepted around the whole header and on both sides of a semicolon.
        // mediaTypeRejects_data holds the other half of the rule: none are accepted around the
        // slash or the equals sign.
        QTest::newRow("whitespace around ; and the whole") << " \tapplication/json ; charset=utf-8 ;\tq=1 "_ba
                                                           << "application"_ba
                                                           << "json"_ba
                                                           << "utf-8"_ba;
        QTest::newRow("name in capitals") << "application/json; CharSet=latin1"_ba
                                          << "application"_ba
                                          << "json"_ba
                                          << "latin1"_ba;
        QTest::newRow("quoted value") << "application/json; charset=\"utf-8\""_ba
                                      << "application"_ba
                                      << "json"_ba
                                      << "utf-8"_ba;
        QTest::newRow("quoted with escapes and separators") << "a/b; charset=\"u\\\"t;f=8\\\\\""_ba
                                                            << "a"_ba
                                                            << "b"_ba
                                                            << "u\"t;f=8\\"_ba;
        QTest::newRow("quoted empty") << "a/b; charset=\"\""_ba
                                      << "a"_ba
                                      << "b"_ba
                                      << ""_ba;
        // When a parameter is repeated the first one wins, so this body would be read as US-ASCII
        // although UTF-8 is named later.
        QTest::newRow("first charset counts") << "a/b; charset=us-ascii; charset=utf-8"_ba
                                              << "a"_ba
                                              << "b"_ba
                                              << "us-ascii"_ba;
        QTest::newRow("empty parameters skipped") << "a/b;;charset=l1;"_ba
                                                  << "a"_ba
                                                  << "b"_ba
                                                  << "l1"_ba;
        QTest::newRow("other parameters only") << "a/b; boundary=x"_ba
                                               << "a"_ba
                                               << "b"_ba << QByteArray();
        QTest::newRow("token characters") << "application/vnd.api+json; x-y_z=!#$%&'*+-.^_`|~09"_ba
                                          << "application"_ba
                                          << "vnd.api+json"_ba << QByteArray();
        // Bytes above 127 are let through in a quoted value, and the parameter after it is still
        // found. The same byte in an unquoted value is refused, as the row "non-ASCII in token"
        // shows.
        QTest::newRow("obs-text in quotes") << "a/b; title=\"\xE9t\xE9\"; charset=cp819"_ba
                                            << "a"_ba
                                            << "b"_ba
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
        // Presence is compared before the text. Comparing texts alone would let a missing charset
        // pass for an empty one, the case that "quoted empty" is there for.
        QCOMPARE(value.has_value(), !charset.isNull());
        if (value)
            QCOMPARE(QByteArray::fromStdString(*value), charset);
    }

    // Each header breaks the grammar in one place, so a parser that grows lenient there fails the
    // row that names it. The junk rows also require the parser to read to the end of the header: a
    // valid start such as "a/b" or a closed quote does not excuse what follows.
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
        // A comma does not separate two media types here. It is simply a character that may not
        // follow the subtype, so the header fails as a whole and neither type is picked.
        QTest::newRow("comma list of two types") << "text/html, application/json"_ba;
    }
    void mediaTypeRejects()
    {
        QFETCH(QByteArray, header);
        const auto failure = failureOf([&] { parseMediaType(header.toStdString()); });
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), u"mediaType"_s);
    }

    // Names are matched whole and without regard to case. The capitals in each list check the case
    // rule, the last list checks the whole-name rule.
    void charsetNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<BodyCharset>("charset");

        for (const char *name : {"utf-8", "csutf8", "UTF-8", "CsUtf8"})
            QTest::newRow(name) << QByteArray(name) << BodyCharset::Utf8;
        for (const char *name :
             {"us-ascii", "us", "ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991",
              "iso646-us", "ibm367", "cp367", "csascii", "US-ASCII", "ANSI_X3.4-1968", "IBM367"})
            QTest::newRow(name) << QByteArray(name) << BodyCharset::UsAscii;
        for (const char *name : {"iso-8859-1", "iso_8859-1", "iso_8859-1:1987", "iso-ir-100", "latin1", "l1", "ibm819",
                                 "cp819", "csisolatin1", "ISO-8859-1", "Latin1"})
            QTest::newRow(name) << QByteArray(name) << BodyCharset::Iso88591;
        // An unknown name is no failure: the body is read as ISO-8859-1, just as without a
        // charset. Near misses count as unknown, among them "utf8" without its hyphen, "utf-8 "
        // with a trailing blank and "us-ascii2", which only begins like a known name. The quotes
        // in the tag make the blank and the empty name visible.
        for (const char *name : {"utf8", "utf-16", "windows-1252", "", "utf-8 ", "us-ascii2", "ascii7"})
            QTest::newRow(qPrintable(u"unknown '%1'"_s.arg(QLatin1StringView(name))))
                << QByteArray(name) << BodyCharset::Iso88591;
    }
    void charsetNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(BodyCharset, charset);
        QCOMPARE(charsetOfName(name.toStdString()), charset);
    }

    // Joins the two steps tested above, the header's parameter and the charset's name. A missing
    // header, a missing charset and an unknown charset all end at ISO-8859-1, so the step has a
    // result for each of them.
    void charsetOfHeader_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("contentType");
        QTest::addColumn<BodyCharset>("charset");

        QTest::newRow("no header") << std::optional<QByteArray>() << BodyCharset::Iso88591;
        QTest::newRow("no charset") << std::optional("application/json"_ba) << BodyCharset::Iso88591;
        QTest::newRow("utf-8") << std::optional("application/json; charset=utf-8"_ba) << BodyCharset::Utf8;
        QTest::newRow("UTF-8 in capitals") << std::optional("application/json; CHARSET=UTF-8"_ba) << BodyCharset::Utf8;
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

        // The text holds characters of two, three and four UTF-8 bytes: é is C3 A9, the euro sign
        // E2 82 AC and the car F0 9F 9A 97.
        QTest::newRow("utf-8") << "{\"a\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x97\"}"_ba << BodyCharset::Utf8
                               << u"{\"a\":\"é€🚗\"}"_s;
        QTest::newRow("utf-8 empty") << QByteArray() << BodyCharset::Utf8 << u""_s;
        // From here to "caf\xE9" the bytes are malformed in different ways, and each must fail
        // instead of being replaced by a substitute character. C0 AF is an overlong form of the
        // slash, 2F; ED A0 80 would be the surrogate U+D800; E9 announces two more bytes that do
        // not come.
        QTest::newRow("utf-8 lone continuation") << "a\x80"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 cut short") << "\xC3"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 overlong") << "\xC0\xAF"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 surrogate") << "\xED\xA0\x80"_ba << BodyCharset::Utf8 << QString();
        QTest::newRow("utf-8 latin-1 byte") << "caf\xE9"_ba << BodyCharset::Utf8 << QString();
        // ISO-8859-1 turns each byte into the character of the same number, so it has no malformed
        // input. The two bytes of a UTF-8 é become two characters, C3 as Ã and A9 as ©.
        QTest::newRow("latin-1 utf-8 bytes become two characters") << "\xC3\xA9"_ba << BodyCharset::Iso88591 << u"Ã©"_s;
        QTest::newRow("latin-1 every high byte")
            << "\x80\xA0\xE9\xFF"_ba << BodyCharset::Iso88591 << u"\u0080\u00A0é\u00FF"_s;
        QTest::newRow("latin-1 ascii only") << "{\"a\":1}"_ba << BodyCharset::Iso88591 << u"{\"a\":1}"_s;
        QTest::newRow("ascii") << "{\"a\":\"b\"}"_ba << BodyCharset::UsAscii << u"{\"a\":\"b\"}"_s;
        // 127 is the last byte that US-ASCII has; the next row, with 128, is the first that fails.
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
        // A null text stands for the expected failure. An empty body is written u""_s, which is
        // empty but not null, so it is still compared as a text.
        if (text.isNull()) {
            QVERIFY(failure);
            QCOMPARE(kindOf(failure), u"charset"_s);
            return;
        }
        QVERIFY2(!failure, qPrintable(describe(failure)));
        QCOMPARE(QString::fromStdString(decoded), text);
        // simdjson reads in wide blocks and may touch SIMDJSON_PADDING bytes behind the text. The
        // string must own that much room beyond its size, or it could not be parsed without being
        // copied first.
        QVERIFY(decoded.capacity() >= decoded.size() + simdjson::SIMDJSON_PADDING);
    }

    // The decoded text can be handed to simdjson as it is.
    void decodedTextParsesInPlace()
    {
        // The header names no charset, so the byte E9 is read as ISO-8859-1 and comes out as the
        // two bytes C3 A9. The parser gets a text that differs from the body and is one byte
        // longer.
        const BackendAnswer answer = answerOf(200, "application/json"_ba, "{\"nome\":\"Jos\xE9\"}"_ba);
        const std::string text = bodyText(answer);
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        // The last argument forbids the parser to copy the text into a padded buffer of its own.
        // The call therefore depends on the room that bodyText left behind the text, and is wrong
        // for a string without it.
        QCOMPARE(parser.parse(text.data(), text.size(), false).get(root), simdjson::SUCCESS);
        std::string_view name;
        QCOMPARE(root["nome"].get(name), simdjson::SUCCESS);
        QCOMPARE(QString::fromUtf8(name.data(), qsizetype(name.size())), u"José"_s);
    }

    // A body that already is its UTF-8 text is read where it stands when its buffer has room for
    // the padding; any other is decoded into the storage, and failures are those of bodyText.
    void paddedBodyText_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("spareCapacity");
        QTest::addColumn<QString>("text"); // null: a CharsetError
        QTest::addColumn<bool>("inPlace");

        const QByteArray json = "{\"nome\":\"Jos\xC3\xA9\"}"_ba;
        const QString jsonText = u"{\"nome\":\"José\"}"_s;
        QTest::newRow("utf-8 with room") << "application/json; charset=utf-8"_ba << json << true << jsonText << true;
        QTest::newRow("utf-8 without room")
            << "application/json; charset=utf-8"_ba << json << false << jsonText << false;
        // US-ASCII and ISO-8859-1 agree with UTF-8 for bytes up to 127, so such a body is its own
        // UTF-8 text, whatever the declared charset, and needs no conversion.
        QTest::newRow("ascii with room") << "application/json; charset=us-ascii"_ba
                                         << "[1]"_ba << true << u"[1]"_s << true;
        QTest::newRow("latin-1 ascii only with room") << "application/json"_ba
                                                      << "[1]"_ba << true << u"[1]"_s << true;
        // There is room here, but the byte E9 has to become two bytes in UTF-8. The body is thus
        // not its own UTF-8 text and must go to the storage.
        QTest::newRow("latin-1 high byte with room") << "application/json"_ba
                                                     << "\"\xE9\""_ba << true << u"\"é\""_s << false;
        QTest::newRow("malformed utf-8 with room") << "application/json; charset=utf-8"_ba
                                                   << "\"\xE9\""_ba << true << QString() << false;
        QTest::newRow("ascii above 127 with room") << "application/json; charset=us-ascii"_ba
                                                   << "\"\xE9\""_ba << true << QString() << false;
        QTest::newRow("utf-8 front removed, room counted from the allocation")
            << "application/json; charset=utf-8"_ba << json << false << jsonText << false;
    }
    void paddedBodyText()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, spareCapacity);
        QFETCH(QString, text);
        QFETCH(bool, inPlace);

        BackendAnswer answer = answerOf(200, contentType, body);
        if (spareCapacity) {
            // Reserving room leaves the text alone and makes the buffer long enough for the
            // padding, the condition for reading in place.
            answer.body.reserve(answer.body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        } else if (QByteArray(QTest::currentDataTag()).contains("front removed")) {
            // capacity() counts the removed front too: it seems to leave room for the padding, but
            // the bytes end closer to the end of their buffer than that.
            const qsizetype front = 8;
            // The text has 16 bytes. With 8 blanks in front and a buffer for 16 bytes plus the
            // padding, the text ends at byte 24, so 8 bytes of the padding may be lacking behind
            // it once the blanks are removed. The two checks below make sure that the row really
            // sets this trap: the text is right and capacity() looks sufficient.
            answer.body = QByteArray(front, ' ') + body;
            answer.body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
            answer.body.remove(0, front);
            QCOMPARE(answer.body, body);
            QVERIFY(size_t(answer.body.capacity()) >= size_t(body.size()) + simdjson::SIMDJSON_PADDING);
        } else {
            // Drops any spare room, so that the text has to be copied into the storage before it
            // can be padded.
            answer.body.squeeze();
        }
        std::string storage;
        std::string_view view;
        size_t capacity = 0;
        const auto failure = failureOf([&] {
            // The leading :: is needed. Inside this class the bare name means the test slot of the
            // same name, which hides the function under test.
            const simdjson::padded_string_view padded = ::paddedBodyText(answer, storage);
            // The view is used after the lambda has ended. That works because it points into
            // answer.body or into storage, both declared outside the lambda; neither may be
            // changed before the last check.
            view = padded;
            capacity = padded.capacity();
        });
        if (text.isNull()) {
            QVERIFY(failure);
            QCOMPARE(kindOf(failure), u"charset"_s);
            return;
        }
        QVERIFY2(!failure, qPrintable(describe(failure)));
        QCOMPARE(QString::fromUtf8(view.data(), qsizetype(view.size())), text);
        QVERIFY(capacity >= view.size() + simdjson::SIMDJSON_PADDING);
        // The addresses tell whether the text was copied. constData() is used because data() on a
        // shared QByteArray would detach it and give another address. An empty storage is the
        // second sign of reading in place, so both must agree with the column.
        QCOMPARE(view.data() == answer.body.constData(), inPlace);
        QCOMPARE(storage.empty(), inPlace);
    }

    void bodyTextFailures_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");

        QTest::newRow("header does not parse") << "application json"_ba
                                               << "{}"_ba << u"mediaType"_s;
        // A header that is there but empty fails to parse, whereas an answer without the header is
        // read as ISO-8859-1. The body is valid in both header rows, so the failure can only come
        // from the header.
        QTest::newRow("empty header") << ""_ba
                                      << "{}"_ba << u"mediaType"_s;
        QTest::newRow("ascii above 127") << "application/json; charset=us-ascii"_ba
                                         << "{\"a\":\"\xE9\"}"_ba << u"charset"_s;
        QTest::newRow("malformed utf-8") << "application/json; charset=utf-8"_ba
                                         << "{\"a\":\"\xE9\"}"_ba << u"charset"_s;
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

    // A long UTF-8 body is checked by several threads, each from its own place: a character on
    // the seam between two of them, broken or whole, is judged as a check of the whole body judges
    // it. A body of 20 MiB is shared by two threads (on more than one processor), which meet near
    // its middle; each pattern is put at each place around it.
    void longUtf8BodyJudgedAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<int>("offset");

        const std::array<std::pair<const char *, QByteArray>, 7> patterns{{
            {"euro sign", "\xE2\x82\xAC"_ba},
            {"four bytes", "\xF0\x9F\x98\x80"_ba},
            {"cut short", "\xE2\x82"_ba},
            {"stray continuation", "\x80"_ba},
            {"three continuations", "\xBF\xBF\xBF"_ba},
            {"four continuations", "\x80\x80\x80\x80"_ba},
            {"overlong", "\xC0\xAF"_ba},
        }};
        // Seven patterns at eight offsets give 56 rows. With offsets from -5 to +2, each pattern
        // of up to four bytes lies wholly before the middle, then across it at each of its inner
        // places, then wholly behind it.
        for (const auto &[name, pattern] : patterns) {
            for (int offset = -5; offset <= 2; ++offset)
                QTest::addRow("%s at middle %+d", name, offset) << pattern << offset;
        }
    }
    void longUtf8BodyJudgedAsAWhole()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(int, offset);
        // The extra 7 bytes put the middle at 10 MiB + 3, off any round block size. The text
        // around the pattern is plain ASCII, so the verdict depends on the pattern alone.
        QByteArray body(20 * 1024 * 1024 + 7, 'a');
        // Replacing as many bytes as the pattern has keeps the length, and with it the place of
        // the middle.
        body.replace(body.size() / 2 + offset, pattern.size(), pattern);
        const std::string_view bytes(body.constData(), std::size_t(body.size()));
        // The expected verdict comes from one check over the whole body, not from a column of the
        // table. That is the rule to keep: however the work is shared out, the result must equal
        // this one.
        const bool whole = simdjson::validate_utf8(bytes.data(), bytes.size());
        // For UTF-8 the function either confirms the text or throws a CharsetError. Should it
        // return false, QVERIFY leaves only the lambda, but the test is already marked as failed.
        const auto failure = failureOf([&] { QVERIFY(isOwnUtf8Text(bytes, BodyCharset::Utf8)); });
        QCOMPARE(!failure, whole);
        if (failure)
            QCOMPARE(kindOf(failure), u"charset"_s);
    }

    // The rows fall into groups by where reading stops: the header (mediaType), the bytes
    // (charset), the JSON text (json), its shape (conversion) and last the error member itself
    // (app). A null text means that the wording is left open and only has to be non-empty.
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
        QTest::newRow("error text with prefix")
            << json << "{\"error\":\"sem acesso\"}"_ba << true << u"app"_s << u"Exception: Erro ao obter: sem acesso"_s;
        QTest::newRow("escapes resolved")
            << json << "{\"error\":\"a\\\"b\\u00e9\\n\"}"_ba << false << u"app"_s << u"Exception: a\"bé\n"_s;
        // An empty error text counts as a text and is passed on. The fallback wording is only for
        // a member that is absent or null, as the next rows show.
        QTest::newRow("empty error text") << json << "{\"error\":\"\"}"_ba << false << u"app"_s << u"Exception: "_s;
        QTest::newRow("absent") << json << "{\"message\":\"x\"}"_ba << false << u"app"_s
                                << u"Exception: Erro desconhecido no login"_s;
        QTest::newRow("null") << json << "{\"error\":null}"_ba << false << u"app"_s
                              << u"Exception: Erro desconhecido no login"_s;
        QTest::newRow("null with prefix")
            << json << "{\"error\":null}"_ba << true << u"app"_s << u"Exception: Erro ao obter: Erro desconhecido"_s;
        // A member that occurs twice is refused, so neither "um" nor "dois" is shown.
        QTest::newRow("twice") << json << "{\"error\":\"um\",\"error\":\"dois\"}"_ba << false << u"conversion"_s
                               << u"Resposta de erro: \"error\" aparece mais de uma vez"_s;
        QTest::newRow("leading zeros are not json")
            << json << "{\"error\": 0042 }"_ba << false << u"json"_s << QString();
        // Numbers are passed on in the spelling of the answer, without going through a number
        // type. A conversion would turn -1.50e+3 into -1500 and could lose the sign of -0.0 below.
        QTest::newRow("number as written")
            << json << "{\"error\": -1.50e+3 ,\"b\":1}"_ba << false << u"app"_s << u"Exception: -1.50e+3"_s;
        // This is 2^64 - 1, which a signed 64-bit integer cannot hold and a double would round.
        QTest::newRow("largest integer as written") << json << "{\"error\":18446744073709551615}"_ba << false
                                                    << u"app"_s << u"Exception: 18446744073709551615"_s;
        QTest::newRow("minus zero as written")
            << json << "{\"error\":-0.0}"_ba << false << u"app"_s << u"Exception: -0.0"_s;
        QTest::newRow("true") << json << "{\"error\":true}"_ba << false << u"app"_s << u"Exception: true"_s;
        QTest::newRow("false") << json << "{\"error\" : false\n}"_ba << false << u"app"_s << u"Exception: false"_s;
        // Objects and arrays are shown as compact JSON: blanks between the tokens go, blanks and
        // escapes inside strings stay, so "a b\" c" is unchanged.
        QTest::newRow("object compact") << json << "{\"error\": { \"code\" : 7, \"msg\" : \"a b\\\" c\" } }"_ba << true
                                        << u"app"_s
                                        << u"Exception: Erro ao obter: {\"code\":7,\"msg\":\"a b\\\" c\"}"_s;
        QTest::newRow("array compact") << json << "{\"error\":[ 1 , \"x y\" , null ]}"_ba << false << u"app"_s
                                       << u"Exception: [1,\"x y\",null]"_s;
        QTest::newRow("empty body") << json << QByteArray() << false << u"json"_s << QString();
        QTest::newRow("not json") << json << "<html>erro</html>"_ba << false << u"json"_s << QString();
        QTest::newRow("object cut short") << json << "{\"error\":\"x\""_ba << false << u"json"_s << QString();
        // The error member is complete before the broken part begins, and the answer fails all the
        // same: the whole text must be valid JSON before any of it is used. The row after it asks
        // the same for text behind the document.
        QTest::newRow("bad json after the member")
            << json << "{\"error\":\"x\",\"a\":[1,}"_ba << false << u"json"_s << QString();
        QTest::newRow("trailing junk") << json << "{\"error\":\"x\"} {}"_ba << false << u"json"_s << QString();
        // From here on come texts that are valid JSON but not an object. They fail as a
        // conversion, not as malformed JSON.
        QTest::newRow("array") << json << "[{\"error\":\"x\"}]"_ba << false << u"conversion"_s << QString();
        QTest::newRow("number") << json << "401"_ba << false << u"conversion"_s << QString();
        QTest::newRow("null document") << json << "null"_ba << false << u"conversion"_s << QString();
        QTest::newRow("string document") << json << "\"erro\""_ba << false << u"conversion"_s << QString();
        // The null content type becomes a missing header, so the two UTF-8 bytes of é are read as
        // ISO-8859-1 and show up as Ã©.
        QTest::newRow("no header reads latin-1")
            << QByteArray() << "{\"error\":\"\xC3\xA9\"}"_ba << false << u"app"_s << u"Exception: Ã©"_s;
        QTest::newRow("header does not parse") << "json"_ba
                                               << "{\"error\":\"x\"}"_ba << false << u"mediaType"_s << QString();
        QTest::newRow("ascii above 127") << "application/json; charset=us-ascii"_ba
                                         << "{\"error\":\"\xE9\"}"_ba << false << u"charset"_s << QString();
        // 5000 nested arrays are well-formed, but deeper than the parser goes. The answer must end
        // as an ordinary JSON failure and not exhaust the stack.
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

        // Turns the table's null into a missing header. An empty content type stays a header that
        // is present, so isNull() is the right question and isEmpty() would not be.
        const BackendAnswer answer
            = answerOf(401, contentType.isNull() ? std::nullopt : std::optional(contentType), body);
        const auto failure = failureOf([&] { throwErrorAnswer(answer, withPrefix ? prefixed : loginLike); });
        QVERIFY(failure);
        QCOMPARE(kindOf(failure), kind);
        if (!text.isNull())
            QCOMPARE(textForm(failure), text);
        else
            QVERIFY(!textForm(failure).isEmpty());
    }

    // An error answer that is not JSON names its status, with the server's reason phrase where it
    // sent one and the registered one where it did not (HTTP/2 sends none).
    void notJsonNamesTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QString>("named");
        QTest::newRow("server's phrase") << 502 << "Proxy Error"_ba << u"HTTP 502 Proxy Error"_s;
        QTest::newRow("no phrase, registered") << 504 << QByteArray() << u"HTTP 504 Gateway Timeout"_s;
        // A phrase of blanks counts as none, so the registered one takes its place. For 599 in the
        // next row there is no registered phrase either, and the number stands alone.
        QTest::newRow("blank phrase, registered") << 429 << " "_ba << u"HTTP 429 Too Many Requests"_s;
        QTest::newRow("no phrase, unregistered") << 599 << QByteArray() << u"HTTP 599"_s;
    }
    void notJsonNamesTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QString, named);
        BackendAnswer answer = answerOf(status, "text/html"_ba, "<html>erro</html>"_ba);
        answer.reason = reason;
        const auto failure = failureOf([&] { throwErrorAnswer(answer, loginLike); });
        QCOMPARE(kindOf(failure), u"json"_s);
        // Only the start is fixed, because what follows the colon is the detail of the particular
        // syntax error.
        QVERIFY2(textForm(failure).startsWith(named + u": Resposta não é JSON válido: "_s),
                 qPrintable(textForm(failure)));
    }

    void notJsonTextForm()
    {
        const auto failure = failureOf([] { throwErrorAnswer(answerOf(500, std::nullopt, QByteArray()), loginLike); });
        QVERIFY(textForm(failure).startsWith(u"Resposta não é JSON válido: "_s));
    }

    void communicationFailureWrapsTextForm()
    {
        // The generic parameter keeps the concrete type of each failure; through a base class
        // make_exception_ptr would slice it. The rows show that only an AppException brings
        // "Exception: " in its text, while the other two give their bare message.
        const auto wrap = [](auto failure) { return communicationFailure(std::make_exception_ptr(failure)).message(); };
        QCOMPARE(wrap(AppException(u"Senha inválida"_s)),
                 u"Erro na comunicação com a API: Exception: Senha inválida"_s);
        QCOMPARE(wrap(TransportError(u"Connection refused"_s)), u"Erro na comunicação com a API: Connection refused"_s);
        QCOMPARE(wrap(StoreError("keyring locked")), u"Erro na comunicação com a API: keyring locked"_s);
        // The wrapper is an AppException text itself, so the full form carries the word twice:
        // once for the wrapper and once for the failure inside it.
        QCOMPARE(textForm(communicationFailure(std::make_exception_ptr(AppException(u"T"_s)))),
                 u"Exception: Erro na comunicação com a API: Exception: T"_s);
    }

    void everyFailureArrivesWrapped()
    {
        // Awaiting suspend_never does not pause, but it makes the lambda a coroutine. Without a
        // co_await it would be a plain function and throw right at the call, before
        // wrapCommunicationFailures had a task to wrap.
        auto failing = []() -> QCoro::Task<int> {
            std::suspend_never goOn;
            co_await goOn;
            throw JsonError(u"Resposta não é JSON válido: x"_s);
        };
        const auto outcome = waitForTask(wrapCommunicationFailures(failing()));
        QVERIFY(outcome.finished);
        QCOMPARE(kindOf(outcome.failure), u"app"_s);
        QCOMPARE(outcome.failureText(), u"Exception: Erro na comunicação com a API: Resposta não é JSON válido: x"_s);

        // The counterpart: a task that succeeds passes its value through the wrapper unchanged.
        auto succeeding = []() -> QCoro::Task<int> { co_return 7; };
        const auto success = waitForTask(wrapCommunicationFailures(succeeding()));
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
        // An empty token is still a stored token. Only a store without any entry means that the
        // user is not logged in, so emptiness must not be taken for absence anywhere along the
        // way.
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
        // QCOMPARE treats a null and an empty QString as equal, so the check that the text is not
        // null has to be made apart.
        QVERIFY(!outcome.value->isNull());
    }

    void compactBody()
    {
        // ordered_json writes the members in the order they were added, so "zeta" stays ahead of
        // "alfa"; the plain json type would sort them by key. The body has no blanks between
        // tokens, keeps those inside " a ", and writes é as its UTF-8 bytes, not as an escape.
        nlohmann::ordered_json body;
        body["zeta"] = " a ";
        body["alfa"] = "";
        body["n"] = 1;
        body["nested"] = {{"é", true}};
        QCOMPARE(compactJsonBody(body), "{\"zeta\":\" a \",\"alfa\":\"\",\"n\":1,\"nested\":{\"\xC3\xA9\":true}}"_ba);
    }

    // The cases run through both ways of receiving, since each writes its own request and the two
    // must look the same to the server.
    void requestOnTheWire_data()
    {
        QTest::addColumn<bool>("readAhead");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("authorization"); // null: no Authorization header

        forEachReceiving([](const auto &row, bool) {
            row("PUT without token") << "PUT"_ba << u"/Login"_s << "{\"email\":\"a\",\"password\":\"\"}"_ba
                                     << std::optional<QString>() << QString();
            row("POST with token") << "POST"_ba << u"/Location/list"_s
                                   << "{\"locationIds\":[],\"includeParkingSpaces\":true}"_ba
                                   << std::optional(u"eyJ.abc-_~+/="_s) << u"Bearer eyJ.abc-_~+/="_s;
            // The id is "a&b=c" with its separators percent-encoded. The target must arrive in
            // exactly this spelling; decoded on the way, it would split into two query parameters.
            row("PATCH with query") << "PATCH"_ba << u"/ParkingSpace?id=a%26b%3Dc"_s << "{\"floor\":1}"_ba
                                    << std::optional(u"t"_s) << u"Bearer t"_s;
            row("token with inner spaces")
                << "POST"_ba << u"/Location/list"_s << "{}"_ba << std::optional(u"a  b"_s) << u"Bearer a  b"_s;
            row("non-ascii body") << "PUT"_ba << u"/Login"_s << "{\"email\":\"jo\xC3\xA3o\"}"_ba
                                  << std::optional<QString>() << QString();
        });
    }
    void requestOnTheWire()
    {
        QFETCH(bool, readAhead);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, authorization);

        // The answer is of no interest in itself, but it has to be queued before the request goes
        // out so that the call can end.
        _backend->enqueue({200, "application/json", "{}"});
        const auto outcome
            = waitForTask(sendRequest(method, backendUrl(path), body, token, generousLimit, aheadIf(readAhead)));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));

        const auto requests = _backend->requests();
        QCOMPARE(requests.size(), size_t(1));
        const auto &request = requests.front();
        QCOMPARE(QByteArray::fromStdString(request.method), method);
        QCOMPARE(QString::fromStdString(request.target), path);
        QCOMPARE(headerOf(request, "Content-Type"), std::optional(u"application/json; charset=utf-8"_s));
        QCOMPARE(headerOf(request, "Authorization"),
                 authorization.isNull() ? std::nullopt : std::optional(authorization));
        // The length counts bytes, not characters. In the row "non-ascii body" ã takes two bytes,
        // so the body has 16 characters and a length of 17.
        QCOMPARE(headerOf(request, "Content-Length"), std::optional(QString::number(body.size())));
        QCOMPARE(QByteArray::fromStdString(request.body), body);
        // Only what the HTTP client adds by itself goes out beside our two headers.
        const QStringList qtOwn{
            u"host"_s,       u"content-length"_s, u"connection"_s,   u"accept-encoding"_s, u"accept-language"_s,
            u"user-agent"_s, u"content-type"_s,   u"authorization"_s};
        // The list says what may be there, not what must be: a listed header can be missing, but
        // one outside the list fails the test and is named in the message.
        for (const auto &[name, value] : request.headers)
            QVERIFY2(qtOwn.contains(QString::fromStdString(name).toLower()), name.c_str());
        QVERIFY(!request.header("Accept"));
    }

    // sendRequest does not judge the status or the content type. Whatever the server says comes
    // back as an answer, errors and unreadable headers included; sorting success from failure is
    // left to callEndpoint.
    void answerArrivesWhole_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QByteArray>>("contentType");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("200 json") << 200 << std::optional("application/json; charset=utf-8"_ba) << "{\"a\":1}"_ba;
        QTest::newRow("no content type") << 200 << std::optional<QByteArray>() << "{\"a\":1}"_ba;
        QTest::newRow("content type that does not parse") << 200 << std::optional("json"_ba) << "{}"_ba;
        QTest::newRow("201 empty") << 201 << std::optional<QByteArray>() << QByteArray();
        QTest::newRow("204") << 204 << std::optional<QByteArray>() << QByteArray();
        QTest::newRow("400") << 400 << std::optional("application/json"_ba) << "{\"error\":\"x\"}"_ba;
        QTest::newRow("401 without challenge")
            << 401 << std::optional("application/json"_ba) << "{\"error\":\"Token inválido\"}"_ba;
        QTest::newRow("403") << 403 << std::optional("text/plain"_ba) << "proibido"_ba;
        QTest::newRow("404") << 404 << std::optional("application/json"_ba) << "{\"error\":null}"_ba;
        QTest::newRow("409") << 409 << std::optional("application/json"_ba) << "{}"_ba;
        QTest::newRow("418") << 418 << std::optional("application/json"_ba) << "[]"_ba;
        QTest::newRow("500") << 500 << std::optional("application/json"_ba) << "{\"error\":\"falhou\"}"_ba;
        QTest::newRow("503 html") << 503 << std::optional("text/html"_ba) << "<h1>fora do ar</h1>"_ba;
        QTest::newRow("302 without location") << 302 << std::optional<QByteArray>() << "x"_ba;
        // The length 6 is given because the literal begins with a zero byte, at which a length
        // taken from the text would end. The bytes are 00, FF, 80, 7B, 0D and 0A.
        QTest::newRow("binary body") << 200 << std::optional("application/octet-stream"_ba)
                                     << QByteArray("\x00\xFF\x80{\r\n", 6);
        QTest::newRow("4 MB body") << 200 << std::optional("application/json"_ba)
                                   << "[" + QByteArray(4 * 1024 * 1024, ' ') + "]";
        // Read over many turns of the event loop: every byte in its place.
        QByteArray counting(24 * 1024 * 1024 + 17, Qt::Uninitialized);
        // The letters step by 7 in a cycle of 26 and shift by one more every 4093 bytes. Byte 0 is
        // 'a', byte 1 is 'h', and byte 4093 is 'a' where the plain cycle would give 'z'. A block
        // that arrives twice, late or in the wrong place thus changes the text, which a uniform
        // filling would hide.
        for (qsizetype i = 0; i < counting.size(); ++i)
            counting[i] = char('a' + (i * 7 + i / 4093) % 26);
        QTest::newRow("24 MB body, not a repetition") << 200 << std::optional("text/plain"_ba) << counting;
    }
    void answerArrivesWhole()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QByteArray>, contentType);
        QFETCH(QByteArray, body);

        _backend->enqueue(
            {status, contentType ? std::optional(contentType->toStdString()) : std::nullopt, body.toStdString()});
        // Within limits that any of the bodies fits.
        const AnswerLimit limit{200, 64 * 1024 * 1024, 64 * 1024 * 1024};
        const auto outcome = waitForTask(sendRequest("POST", backendUrl(u"/Location/list"_s), "{}", u"t"_s, limit));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->contentType, contentType);
        QCOMPARE(outcome.value->body.size(), body.size());
        QVERIFY(outcome.value->body == body);
    }

    // A success body of announced length that Qt receives into one buffer is read while it arrives
    // by a reader ahead, when it is long enough: the reader sees every byte, and the answer's body
    // is that buffer. Any other body is received as usual, the reader never started; a body cut
    // off stops the reader, and the call fails as ever.
    void bodyReadWhileItArrives_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("cutAt"); // the bytes of the body sent before the connection ends; -1: all
        QTest::addColumn<bool>("readAhead");

        QByteArray counting(24 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < counting.size(); ++i)
            counting[i] = char('a' + (i * 7 + i / 4093) % 26);
        // A reader starts only when three things hold together: the status is the success status
        // of the limit, the length is announced, and the body is longer than the threshold. The
        // next two rows each break one of these. 203 is a 2xx status but not the expected 200, and
        // a body of exactly 8 MiB is not yet longer than 8 MiB.
        QTest::newRow("long, success") << 200 << counting << -1 << true;
        QTest::newRow("long, another status") << 203 << counting << -1 << false;
        QTest::newRow("shorter than the reader takes") << 200 << counting.left(aheadTakesMoreThan) << -1 << false;
        // The connection ends about 12 MiB into the body, beyond the reader's threshold. This
        // row's last column is not looked at, because the test returns on its cut-off branch
        // first.
        QTest::newRow("long, cut off") << 200 << counting << int(counting.size() / 2) << false;
    }
    void bodyReadWhileItArrives()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, cutAt);
        QFETCH(bool, readAhead);

        // Shared with the callback, so the string lives as long as either side needs it. The test
        // looks at it only after asking readWhole, on both of its branches.
        auto seen = std::make_shared<std::string>();
        auto ahead = std::make_shared<ArrivingBody>(
            aheadTakesMoreThan,
            [seen](std::string_view text, const ArrivingText &arriving, const std::function<void()> &) {
                // The text view spans the announced length from the start, but only the part that
                // has arrived may be read. waitFor(at + 1) returns how many bytes are there once
                // the next one is. If 1000 were read and it returns 5000, the loop appends bytes
                // 1000 to 4999 and goes on at 5000. A result not beyond the current place means
                // that no more will come.
                for (std::size_t at = 0; at < text.size();) {
                    const std::size_t in = arriving.waitFor(at + 1);
                    if (in <= at)
                        return; // stopped
                    seen->append(text.substr(at, in - at));
                    at = in;
                }
            });
        const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(status) + " Resposta";
        const QByteArray answer = httpAnswer(statusLine, "Content-Type: text/plain\r\n", body);
        // The head is made for the whole body and only the tail is cut off, so the announced
        // length stays larger than what is sent. That is what lets the client notice the loss.
        FaultServer server(FaultServer::Transport::Tls, cutAt < 0 ? answer : answer.chopped(body.size() - cutAt));
        const AnswerLimit limit{200, 64 * 1024 * 1024, 64 * 1024 * 1024};
        const auto outcome = waitForTask(
            sendRequest("POST", joinUrl(server.baseUrl(), u"/Location/list"_s), "{}", u"t"_s, limit, ahead));

        if (cutAt >= 0) {
            QVERIFY2(outcome.failureText().contains(u"interrompida"_s), qPrintable(outcome.failureText()));
            QVERIFY(!ahead->readWhole({}));
            QVERIFY(seen->size() < std::size_t(body.size()));
            return;
        }
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(outcome.value->status, status);
        QVERIFY(outcome.value->body == body);
        // The answer owns a buffer shared with the reader just in the row where the reader ran; in
        // the others both this and readWhole must say no, and the reader must have seen nothing.
        QCOMPARE(bool(outcome.value->bodyOwner), readAhead);
        QCOMPARE(ahead->readWhole(outcome.value->body), readAhead);
        QCOMPARE(seen->size(), readAhead ? std::size_t(body.size()) : std::size_t(0));
        if (readAhead)
            QVERIFY(*seen == body.toStdString());
    }

    // A reader ahead that fails leaves the answer as it came: its reading is merely of no use.
    void failedReaderAheadLeavesTheAnswer()
    {
        // One byte over the threshold is the shortest body that starts the reader, so the
        // exception is really thrown while the answer is being received.
        const QByteArray body(aheadTakesMoreThan + 1, 'x');
        auto ahead = std::make_shared<ArrivingBody>(
            aheadTakesMoreThan,
            [](std::string_view, const ArrivingText &, const std::function<void()> &) { throw std::bad_alloc(); });
        FaultServer server(FaultServer::Transport::Plain,
                           httpAnswer("HTTP/1.1 200 OK", "Content-Type: text/plain\r\n", body));
        const AnswerLimit limit{200, 64 * 1024 * 1024, 64 * 1024 * 1024};
        const auto outcome = waitForTask(
            sendRequest("POST", joinUrl(server.baseUrl(), u"/Location/list"_s), "{}", u"t"_s, limit, ahead));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QVERIFY(outcome.value->body == body);
        // The failure is reported here, as a reading that cannot be used, and not by the call. The
        // caller still has the whole body and can read it in the ordinary way.
        QVERIFY(!ahead->readWhole(outcome.value->body));
    }

    // A reader ahead that has read the whole body gives it back: the body of an answer declared
    // UTF-8 is then gone, and a failure of the reader after that is the answer's; any other body
    // stays as it came, and a failure leaves the reading of no use, as ever.
    void readerAheadGivesTheBodyBack_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("failsAfter");
        QTest::addColumn<bool>("givenBack");

        QTest::newRow("UTF-8") << QByteArray("application/json; charset=utf-8") << false << true;
        QTest::newRow("UTF-8, failing after") << QByteArray("application/json; charset=UTF-8") << true << true;
        QTest::newRow("no charset") << QByteArray("application/json") << false << false;
        QTest::newRow("no charset, failing after") << QByteArray("application/json") << true << false;
        QTest::newRow("US-ASCII") << QByteArray("application/json; charset=us-ascii") << false << false;
        QTest::newRow("ISO-8859-1, failing after") << QByteArray("text/plain; charset=iso-8859-1") << true << false;
    }
    void readerAheadGivesTheBodyBack()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, failsAfter);
        QFETCH(bool, givenBack);

        // The body is a few pages longer than the threshold and filled with a letter, so that
        // pages given back can be told from pages left alone by their zeros.
        const QByteArray body(aheadTakesMoreThan + 3 * 4096, 'x');
        auto ahead = std::make_shared<ArrivingBody>(
            aheadTakesMoreThan,
            [failsAfter](std::string_view text, const ArrivingText &arriving, const std::function<void()> &giveBack) {
                // Waiting for the full length at once returns less only when the receiving was
                // stopped. In that case the body is incomplete and must not be given back.
                if (arriving.waitFor(text.size()) < text.size())
                    return;
                // After this call the text may be gone, so a reader has to have taken all it needs
                // from it by now. The exception below therefore comes at a point where, for a
                // UTF-8 body, nobody could read the text again.
                giveBack();
                if (failsAfter)
                    throw std::bad_alloc();
            });
        FaultServer server(FaultServer::Transport::Plain,
                           httpAnswer("HTTP/1.1 200 OK", "Content-Type: " + contentType + "\r\n", body));
        const AnswerLimit limit{200, 64 * 1024 * 1024, 64 * 1024 * 1024};
        const auto outcome = waitForTask(
            sendRequest("POST", joinUrl(server.baseUrl(), u"/Location/list"_s), "{}", u"t"_s, limit, ahead));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QVERIFY(outcome.value->bodyOwner);

        // The body was not declared UTF-8, so it is still complete. A failed reader costs only its
        // own result here, and readWhole answers with false instead of throwing.
        if (!givenBack) {
            QVERIFY(outcome.value->body == body);
            QCOMPARE(ahead->readWhole(outcome.value->body), !failsAfter);
            return;
        }
        // With the body gone there is nothing to fall back on, so readWhole has to pass the
        // reader's own exception on. Returning false would send the caller to a body of zeros.
        if (failsAfter)
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, ahead->readWhole(outcome.value->body));
        else
            QVERIFY(ahead->readWhole(outcome.value->body));
#ifdef Q_OS_LINUX
        // Given back, the pages inside the body read as zeros.
        QCOMPARE(outcome.value->body.at(body.size() / 2), '\0');
#endif
    }

    // Each endpoint has one success status; every other, another 2xx included, is an error answer.
    void successStatusOnly_data()
    {
        QTest::addColumn<int>("successStatus");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure"); // null: not checked

        // The queued body has no "error" member, so every status that is not the expected one
        // gives the prefix and the fallback text.
        const QString fallback = u"Exception: Erro ao obter: Erro desconhecido"_s;
        QTest::newRow("200 for 200") << 200 << 200 << u"none"_s << QString();
        QTest::newRow("201 for 201") << 201 << 201 << u"none"_s << QString();
        QTest::newRow("201 for 200") << 200 << 201 << u"app"_s << fallback;
        QTest::newRow("202 for 200") << 200 << 202 << u"app"_s << fallback;
        QTest::newRow("200 for 201") << 201 << 200 << u"app"_s << fallback;
        QTest::newRow("401 for 200") << 200 << 401 << u"app"_s << fallback;
        // A 204 carries no body, and no body is not JSON.
        QTest::newRow("204 for 201") << 201 << 204 << u"json"_s << QString();
    }
    void successStatusOnly()
    {
        QFETCH(int, successStatus);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, failure);

        _backend->enqueue({status, "application/json", "{\"token\":\"x\"}"});
        // The shared endpoint is constant; the test changes the success status in a copy, so other
        // rows are not affected.
        BackendEndpoint endpoint = prefixed;
        endpoint.successStatus = successStatus;
        const auto outcome = waitForTask(callEndpoint(endpoint, backendUrl(u"/Location/list"_s), "{}", u"t"_s));
        QVERIFY(outcome.finished);
        QCOMPARE(kindOf(outcome.failure), kind);
        if (outcome.succeeded())
            QCOMPARE(outcome.value->body, "{\"token\":\"x\"}"_ba);
        if (!failure.isNull())
            QCOMPARE(outcome.failureText(), failure);
    }

    void authenticatedCalls_data()
    {
        QTest::addColumn<std::optional<QString>>("storedToken");
        QTest::addColumn<QString>("authorization"); // null: the call fails before any request

        QTest::newRow("token") << std::optional(u"abc.def"_s) << u"Bearer abc.def"_s;
        // The server reads the header value without its trailing space; the bytes are checked below.
        QTest::newRow("empty token") << std::optional(u""_s) << u"Bearer"_s;
        QTest::newRow("no token") << std::optional<QString>() << QString();
    }
    void authenticatedCalls()
    {
        QFETCH(std::optional<QString>, storedToken);
        QFETCH(QString, authorization);

        StorageService storage(std::make_shared<MemoryStore>());
        if (storedToken)
            QVERIFY(waitForTask(storage.saveToken(*storedToken)).succeeded());
        // Queued in every row, the one without a token included. There it stays unused, and the
        // empty list of requests shows that the call stopped before it reached the network.
        _backend->enqueue({200, "application/json", "[]"});
        const auto outcome = waitForTask(authenticatedCall(storage, prefixed, backendUrl(u"/Location/list"_s), "{}"));
        QVERIFY(outcome.finished);
        const auto requests = _backend->requests();
        if (authorization.isNull()) {
            QCOMPARE(outcome.failureText(), u"Exception: Usuário não autenticado"_s);
            QVERIFY(requests.empty());
            return;
        }
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(headerOf(requests.front(), "Authorization"), std::optional(authorization));
    }

    // The header line as it goes out, byte for byte.
    void authorizationBytes_data()
    {
        // Each expected line includes the line breaks before and after it, so blanks at the end of
        // the value count too. For " a " the separator and the token's own blank make two blanks
        // after "Bearer", and one follows the letter.
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QByteArray>("line"); // null: no Authorization line

        QTest::newRow("token") << std::optional(u"abc"_s) << "\r\nAuthorization: Bearer abc\r\n"_ba;
        QTest::newRow("empty token") << std::optional(u""_s) << "\r\nAuthorization: Bearer \r\n"_ba;
        QTest::newRow("spaces kept") << std::optional(u" a "_s) << "\r\nAuthorization: Bearer  a \r\n"_ba;
        QTest::newRow("non-ascii as UTF-8")
            << std::optional(u"ção"_s) << "\r\nAuthorization: Bearer \xC3\xA7\xC3\xA3o\r\n"_ba;
        QTest::newRow("no token") << std::optional<QString>() << QByteArray();
    }
    void authorizationBytes()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(QByteArray, line);

        // A plain connection to a server that records raw bytes is used because a parsed header,
        // as in authenticatedCalls, has already lost its trailing blank.
        FaultServer server(FaultServer::Transport::Plain,
                           httpAnswer("HTTP/1.1 200 OK", "Content-Type: application/json\r\n", "{}"));
        const auto outcome = waitForTask(sendRequest("PUT", joinUrl(server.baseUrl(), u"/Login"_s), "{}", token));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(server.requests().size(), 1);
        const QByteArray request = server.requests().front();
        QVERIFY(request.contains("\r\nContent-Type: application/json; charset=utf-8\r\n"));
        // The first letter is left out of the search so that the header is found in either
        // spelling, with a capital or without.
        if (line.isNull())
            QVERIFY(!request.contains("uthorization"));
        else
            QVERIFY2(request.contains(line), request.constData());
    }

    // A failing store passes unchanged, like the missing token.
    void unreadableStoreIsNotWrapped()
    {
        auto store = std::make_shared<MemoryStore>();
        StorageService storage(store);
        // Makes reading throw a StoreError. Its bare text must come out at the end, with neither
        // "Exception: " nor the communication prefix, since the token step stands outside the
        // wrapper.
        store->setFailing(true);
        const auto outcome = waitForTask(authenticatedCall(storage, prefixed, backendUrl(u"/Location/list"_s), "{}"));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.failureText(), u"memory store unavailable"_s);
        QVERIFY(_backend->requests().empty());
    }

    // A token that would split the header is never sent.
    void tokenThatCannotBeAHeader_data()
    {
        // Each token has a character that cannot stand in a header line: a line break would end
        // the line early. The tokens all begin with "abc", which the test looks for in the
        // failure's text.
        QTest::addColumn<QString>("token");
        QTest::newRow("CR LF") << u"abc\r\nX-Injected: 1"_s;
        QTest::newRow("LF") << u"abc\nX"_s;
        // The literal operator takes the length from the compiler, so the zero character stays
        // inside the text, seven characters in all.
        QTest::newRow("NUL") << u"abc\u0000def"_s;
    }
    void tokenThatCannotBeAHeader()
    {
        QFETCH(QString, token);
        _backend->enqueue({200, "application/json", "[]"});
        const auto outcome = waitForTask(
            wrapCommunicationFailures(callEndpoint(prefixed, backendUrl(u"/Location/list"_s), "{}", token)));
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failureText().startsWith(u"Exception: Erro na comunicação com a API: "_s));
        // The failure may say that the header could not be made, but must not quote the token,
        // because failure texts are shown and logged more widely than tokens should be.
        QVERIFY(!outcome.failureText().contains(u"abc"_s));
        QVERIFY(_backend->requests().empty());
    }

    void refusedConnectionIsTransportFailure_data()
    {
        QTest::addColumn<bool>("readAhead");
        forEachReceiving([](const auto &row, bool) { row(""); });
    }
    void refusedConnectionIsTransportFailure()
    {
        QFETCH(bool, readAhead);
        // Listening once and closing again yields a port that was free a moment ago and has no
        // listener now, so the connection is refused at once instead of running into a timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();

        const QUrl url(u"https://127.0.0.1:%1/Login"_s.arg(port));
        const auto outcome = waitForTask(
            wrapCommunicationFailures(callEndpoint(loginLike, url, "{}", std::nullopt, aheadIf(readAhead))));
        QVERIFY(outcome.finished);
        QCOMPARE(kindOf(outcome.failure), u"app"_s);
        QVERIFY2(outcome.failureText().startsWith(u"Exception: Erro na comunicação com a API: "_s),
                 qPrintable(outcome.failureText()));
        QVERIFY2(outcome.failureText().contains(u"refused"_s, Qt::CaseInsensitive), qPrintable(outcome.failureText()));

        // The same call without endpoint and wrapper shows the kind of the original failure, which
        // the wrapper above hides behind an AppException.
        const auto bare = waitForTask(sendRequest("PUT", url, "{}", std::nullopt, generousLimit, aheadIf(readAhead)));
        QCOMPARE(kindOf(bare.failure), u"transport"_s);
    }

    void untrustedCertificateIsTransportFailure_data()
    {
        refusedConnectionIsTransportFailure_data();
    }
    void untrustedCertificateIsTransportFailure()
    {
        QFETCH(bool, readAhead);
        // This server uses the self-signed certificate, which the test CA has not signed. The
        // server made by init() is trusted and would not do here.
        backend_sim::ScriptedBackend untrusted(TestTls::instance().untrustedServer());
        untrusted.enqueue({200, "application/json", "{}"});
        const QUrl url = joinUrl(QString::fromStdString(untrusted.baseUrl()), u"/Location/list"_s);

        const auto bare = waitForTask(sendRequest("POST", url, "{}", u"segredo"_s, generousLimit, aheadIf(readAhead)));
        QVERIFY(bare.finished);
        QCOMPARE(kindOf(bare.failure), u"transport"_s);
        QVERIFY2(bare.failureText().contains(u"SSL"_s), qPrintable(bare.failureText()));

        const auto wrapped = waitForTask(
            wrapCommunicationFailures(callEndpoint(prefixed, url, "{}", u"segredo"_s, aheadIf(readAhead))));
        QVERIFY(wrapped.failureText().startsWith(u"Exception: Erro na comunicação com a API: "_s));
        QVERIFY(!wrapped.failureText().contains(u"segredo"_s));
        // The handshake fails before the request is written, so the server has seen neither the
        // request nor the token in its header.
        QVERIFY(untrusted.requests().empty());
    }

    // Raw answers: whatever bytes come back, the call ends with an answer or a transport failure.
    void rawAnswers_data()
    {
        QTest::addColumn<bool>("readAhead");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("status"); // 0: a transport failure; -1: either, as long as the call ends
        QTest::addColumn<QByteArray>("body");

        const QByteArray error = "{\"error\":\"Token expirado\"}"_ba;
        // These answers must give the same result on both ways of receiving. In the one exception,
        // "broken chunk", the own connection has to fail while Qt's network thread may do either.
        forEachReceiving([&error](const auto &row, bool readAhead) {
            row("401 Basic challenge keeps its body")
                << httpAnswer("HTTP/1.1 401 Unauthorized", "WWW-Authenticate: Basic realm=\"api\"\r\n", error) << 401
                << error;
            row("401 Digest challenge keeps its body")
                << httpAnswer("HTTP/1.1 401 Unauthorized",
                              "WWW-Authenticate: Digest realm=\"api\", nonce=\"abc\", qop=\"auth\"\r\n", error)
                << 401 << error;
            row("401 Bearer challenge keeps its body") << httpAnswer(
                "HTTP/1.1 401 Unauthorized", "WWW-Authenticate: Bearer error=\"invalid_token\"\r\n", error)
                                                       << 401 << error;
            row("407 without a proxy") << httpAnswer("HTTP/1.1 407 Proxy Authentication Required", "", error) << 407
                                       << error;
            row("unknown status") << httpAnswer("HTTP/1.1 599 Whatever", "", "{}") << 599 << "{}"_ba;
            // The chunks carry three bytes, {"a, and four bytes, ":1}, which join to a body of
            // seven. The chunk of length 0 marks the end.
            row("chunked")
                << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n{\"a\r\n4\r\n\":1}\r\n0\r\n\r\n"_ba << 200
                << "{\"a\":1}"_ba;
            // With neither a length nor chunks, the end of the connection is the end of the body,
            // so closing here is no failure. In the next row 100 bytes are announced and 5 come,
            // and the same closing is one.
            row("body until close") << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"a\":2}"_ba << 200
                                    << "{\"a\":2}"_ba;
            row("body cut short") << "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":"_ba << 0 << QByteArray();
            row("headers cut short") << "HTTP/1.1 200 OK\r\nContent-Le"_ba << 0 << QByteArray();
            row("broken chunk") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n"_ba
                                << (readAhead ? 0 : -1) << QByteArray();
            row("closed without a word") << QByteArray() << 0 << QByteArray();
        });
        // What Qt's network thread takes as it comes, the own connection holds to HTTP/1.1.
        const auto ownRow = [](const char *name) -> QTestData & { return receivingRow(true, name); };
        ownRow("100 Continue before the answer")
            << "HTTP/1.1 100 Continue\r\n\r\n"_ba + httpAnswer("HTTP/1.1 200 OK", "", "{}") << 200 << "{}"_ba;
        ownRow("lines ended by LF alone") << "HTTP/1.1 200 OK\nContent-Length: 2\n\n{}"_ba << 200 << "{}"_ba;
        // The part after the semicolon in "2;x=1" is skipped and the length read is 2. The trailer
        // line after the last chunk is read past and does not become part of the body.
        ownRow("chunks with extensions and trailers")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=1\r\n{}\r\n0\r\nX-T: 1\r\n\r\n"_ba << 200
            << "{}"_ba;
        ownRow("not HTTP") << "SSH-2.0-OpenSSH_9.2\r\n\r\n"_ba << 0 << QByteArray();
        ownRow("two lengths that differ")
            << "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}"_ba << 0 << QByteArray();
        // 10000 lines of 8 bytes make a head of 80,000 bytes without the blank line that would end
        // it.
        ownRow("a head without end") << "HTTP/1.1 200 OK\r\n"_ba + QByteArray("X-A: b\r\n").repeated(10000) << 0
                                     << QByteArray();
        ownRow("body beyond its length is not read")
            << "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}garbage"_ba << 200 << "{}"_ba;
    }
    void rawAnswers()
    {
        QFETCH(bool, readAhead);
        QFETCH(QByteArray, response);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        FaultServer server(FaultServer::Transport::Plain, response);
        const auto outcome = waitForTask(sendRequest("POST", joinUrl(server.baseUrl(), u"/Location/list"_s), "{}",
                                                     u"t"_s, generousLimit, aheadIf(readAhead)));
        QVERIFY(outcome.finished);
        // Here the only demand is that the call ends, in an answer or in a transport failure; the
        // other kinds would mean that the broken framing was taken for something else.
        if (status == -1) {
            QVERIFY(kindOf(outcome.failure) == u"transport"_s || kindOf(outcome.failure) == u"none"_s);
            return;
        }
        if (status == 0) {
            QCOMPARE(kindOf(outcome.failure), u"transport"_s);
            return;
        }
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->body, body);
    }

    // Under a 4xx or 5xx status Qt reports only the status, even when the body was cut short; such
    // a call still fails, on the error path.
    void cutShortAnswersFail_data()
    {
        QTest::addColumn<QByteArray>("response");
        // The 13 bytes that arrive are complete JSON and look like a successful login, but 100
        // were announced. Without the check on the length this cut would go unnoticed.
        QTest::newRow("200") << "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"token\":\"t\"}"_ba;
        QTest::newRow("500") << "HTTP/1.1 500 Oops\r\nContent-Length: 100\r\n\r\n{\"error\":"_ba;
        QTest::newRow("500 chunked") << "HTTP/1.1 500 Oops\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n{\"error\":"_ba;
    }
    void cutShortAnswersFail()
    {
        QFETCH(QByteArray, response);
        FaultServer server(FaultServer::Transport::Plain, response);
        const auto outcome = waitForTask(wrapCommunicationFailures(
            callEndpoint(loginLike, joinUrl(server.baseUrl(), u"/Login"_s), "{}", std::nullopt)));
        QVERIFY(outcome.finished);
        // Only the prefix is compared, because the failure inside differs: it may be about the
        // transport or, under a 500, about the incomplete JSON.
        QVERIFY2(outcome.failureText().startsWith(u"Exception: Erro na comunicação com a API: "_s),
                 qPrintable(outcome.failureText()));
    }

    // The error text of a 401 with a challenge reaches the caller like any other error answer.
    void challengedErrorAnswer()
    {
        FaultServer server(
            FaultServer::Transport::Plain,
            httpAnswer("HTTP/1.1 401 Unauthorized",
                       "WWW-Authenticate: Basic realm=\"api\"\r\nContent-Type: application/json; charset=utf-8\r\n",
                       "{\"error\":\"Sess\xC3\xA3o expirada\"}"));
        const auto outcome = waitForTask(wrapCommunicationFailures(
            callEndpoint(prefixed, joinUrl(server.baseUrl(), u"/Location/list"_s), "{}", u"t"_s)));
        // The text shows each layer once. The backend's words get the endpoint's prefix, become an
        // AppException with "Exception: " in front, and are then wrapped the same way as a
        // communication failure.
        QCOMPARE(outcome.failureText(),
                 u"Exception: Erro na comunicação com a API: Exception: Erro ao obter: Sessão expirada"_s);
    }

    // A redirect is not followed, so the token never reaches another host.
    void redirectIsNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("301") << "HTTP/1.1 301 Moved Permanently"_ba;
        QTest::newRow("302") << "HTTP/1.1 302 Found"_ba;
        QTest::newRow("307") << "HTTP/1.1 307 Temporary Redirect"_ba;
        QTest::newRow("308") << "HTTP/1.1 308 Permanent Redirect"_ba;
    }
    void redirectIsNotFollowed()
    {
        QFETCH(QByteArray, statusLine);

        FaultServer elsewhere(FaultServer::Transport::Plain,
                              httpAnswer("HTTP/1.1 200 OK", "Content-Type: application/json\r\n", "{}"));
        const QByteArray location = elsewhere.baseUrl().replace(u"127.0.0.1"_s, u"localhost"_s).toLatin1() + "/x";
        FaultServer server(FaultServer::Transport::Plain,
                           httpAnswer(statusLine, "Location: " + location + "\r\n", "{\"error\":\"movido\"}"));

        const auto outcome = waitForTask(wrapCommunicationFailures(
            callEndpoint(prefixed, joinUrl(server.baseUrl(), u"/Location/list"_s), "{}", u"t"_s)));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.failureText(),
                 u"Exception: Erro na comunicação com a API: Exception: Erro ao obter: movido"_s);
        // Counting connections on both sides shows that nothing was tried, not even a connection
        // without the token. The 3xx answer is treated as any other error answer, and its "error"
        // text reaches the caller.
        QCOMPARE(server.connections(), 1);
        QCOMPARE(elsewhere.connections(), 0);
    }

    // An answer longer than its limit ends the call with a transport failure as soon as that is
    // known: at the headers when they announce it, else at the first byte beyond it. The success
    // answer has the endpoint's limit; every other answer, the small one of error answers.
    void answersBeyondTheirLimit_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<qint64>("successLimit");
        QTest::addColumn<qint64>("failingLimit"); // 0: the answer is within its limit

        constexpr qint64 mib = 1024 * 1024;
        // 2^40 bytes, far more than a loopback server sends within the 30 seconds that waitForTask
        // allows. The call can only finish in time if it stops at the limit.
        constexpr qint64 endless = qint64(1) << 40;
        QTest::newRow("endless chunked success") << 200 << true << endless << mib << mib;
        QTest::newRow("endless chunked error") << 500 << true << endless << 64 * mib << maxErrorAnswerBytes;
        // The endpoint expects 200, so a 201 has the small limit of error answers, although the
        // success limit of 64 MiB would allow more.
        QTest::newRow("endless chunked 201 where 200 succeeds")
            << 201 << true << endless << 64 * mib << maxErrorAnswerBytes;
        QTest::newRow("success announced one byte beyond") << 200 << false << mib + 1 << mib << mib;
        QTest::newRow("error announced one byte beyond")
            << 404 << false << maxErrorAnswerBytes + 1 << 64 * mib << maxErrorAnswerBytes;
        QTest::newRow("success announced far beyond") << 200 << false << endless << mib << mib;
        QTest::newRow("success at the limit") << 200 << false << mib << mib << qint64(0);
        QTest::newRow("chunked success at the limit") << 200 << true << mib << mib << qint64(0);
        QTest::newRow("error at the limit") << 500 << true << maxErrorAnswerBytes << mib << qint64(0);
    }
    void answersBeyondTheirLimit()
    {
        QFETCH(int, status);
        QFETCH(bool, chunked);
        QFETCH(qint64, bodyBytes);
        QFETCH(qint64, successLimit);
        QFETCH(qint64, failingLimit);

        // 4 KiB pieces, so that the body is also a whole number of pieces at each limit.
        std::string piece(4096, 'x');
        // Puts a letter at every 61st byte, 'a' at 0 and 'j' at 61, so a piece is not one repeated
        // character.
        for (size_t i = 0; i < piece.size(); i += 61)
            piece[i] = char('a' + i % 26);
        backend_sim::ScriptedAnswer answer{status, "text/plain", piece};
        answer.repeat = std::uint64_t(bodyBytes) / piece.size();
        answer.chunked = chunked;
        // One byte beyond a limit is not a multiple of 4096; the division above would round it
        // down to the limit itself. Such a body is sent as single characters instead: 1 MiB + 1
        // becomes 1,048,577 pieces of one byte.
        if (bodyBytes % qint64(piece.size()) != 0) {
            answer.body = "x";
            answer.repeat = std::uint64_t(bodyBytes);
        }
        _backend->enqueue(answer);

        BackendEndpoint endpoint = prefixed;
        endpoint.maxAnswerBytes = successLimit;
        const auto outcome = waitForTask(callEndpoint(endpoint, backendUrl(u"/Location/list"_s), "{}", u"t"_s));
        QVERIFY2(outcome.finished, "the call did not end");
        if (failingLimit == 0) {
            if (status == 200) {
                QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
                QCOMPARE(outcome.value->body.size(), bodyBytes);
            } else {
                // The body is no JSON, so a failure of that kind proves that it was received to
                // its end and handed to the error path. A limit set off too early would show as a
                // transport failure.
                QCOMPARE(kindOf(outcome.failure), u"json"_s);
            }
            return;
        }
        QCOMPARE(kindOf(outcome.failure), u"transport"_s);
        QCOMPARE(outcome.failureText(),
                 u"A resposta do servidor passa do limite de %1 MiB"_s.arg(failingLimit / (1024 * 1024)));
    }

    // A body arrives with room for the parser's padding after it, so a UTF-8 answer is read where
    // it stands instead of being copied first.
    void receivedBodyIsReadInPlace_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("pieces");
        // The piece has 19 bytes, so 3000 of them make 57,000. Together they are not one JSON
        // text, which does not matter: paddedBodyText judges the bytes and their room, not the
        // syntax.
        QTest::newRow("announced length") << false << 3000;
        QTest::newRow("chunked") << true << 3000;
        QTest::newRow("one small piece") << false << 1;
    }
    void receivedBodyIsReadInPlace()
    {
        QFETCH(bool, chunked);
        QFETCH(int, pieces);
        backend_sim::ScriptedAnswer answer{200, "application/json; charset=utf-8", "[1,2,3,4,5,6,7,8,9]"};
        answer.repeat = std::uint64_t(pieces);
        answer.chunked = chunked;
        _backend->enqueue(answer);
        const auto outcome = waitForTask(sendRequest("POST", backendUrl(u"/Location/list"_s), "{}", u"t"_s));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(outcome.value->body.size(), qsizetype(answer.body.size()) * pieces);

        std::string storage;
        const simdjson::padded_string_view text = ::paddedBodyText(*outcome.value, storage);
        // An empty storage and equal addresses mean that the body was not copied. This holds only
        // as long as the receiving code leaves room for the padding, whether it knows the length
        // in advance or collects chunks.
        QVERIFY(storage.empty());
        QCOMPARE(text.data(), outcome.value->body.constData());
    }

    // Qt answers an NTLM or Negotiate challenge by itself, with the Windows user's own credentials,
    // unless told not to. No call offers any: the 401 is the answer, on the error path.
    void challengeGetsNoCredentials_data()
    {
        QTest::addColumn<QByteArray>("challenge");
        QTest::newRow("NTLM") << "NTLM"_ba;
        QTest::newRow("Negotiate") << "Negotiate"_ba;
        QTest::newRow("Basic") << "Basic realm=\"api\""_ba;
    }
    void challengeGetsNoCredentials()
    {
        QFETCH(QByteArray, challenge);
        // Each turn starts its own server, because _backend speaks only TLS and the challenge has
        // to be tried over plain HTTP too.
        for (const bool tls : {false, true}) {
            backend_sim::ScriptedAnswer refusal{401, "application/json; charset=utf-8",
                                                "{\"error\":\"Credenciais exigidas\"}"};
            refusal.headers = {{"WWW-Authenticate", challenge.toStdString()}};
            const auto server
                = tls ? std::make_unique<backend_sim::ScriptedBackend>(TestTls::instance().trustedServer())
                      : std::make_unique<backend_sim::ScriptedBackend>(backend_sim::ScriptedBackend::PlainHttp{});
            // Three refusals are queued although one is expected to be used. A client that
            // answered the challenge would then get its next answers and finish, and the count of
            // requests below would show it.
            for (int i = 0; i < 3; ++i)
                server->enqueue(refusal);
            const QUrl url = joinUrl(QString::fromStdString(server->baseUrl()), u"/Location/list"_s);

            const auto outcome = waitForTask(wrapCommunicationFailures(callEndpoint(prefixed, url, "{}", u"t"_s)));
            QCOMPARE(outcome.failureText(),
                     u"Exception: Erro na comunicação com a API: Exception: Erro ao obter: Credenciais exigidas"_s);
            const auto requests = server->requests();
            QCOMPARE(requests.size(), size_t(1));
            // The one request carries the caller's own token and nothing made in reply to the
            // challenge.
            QCOMPARE(headerOf(requests.front(), "Authorization"), std::optional(u"Bearer t"_s));
        }
    }
};

// Makes a QCoreApplication without a GUI, which is enough for the event loops that waitForTask
// runs. The moc output included below is needed because the Q_OBJECT class is defined in this
// source file; it has to come after the class.
QTEST_GUILESS_MAIN(TestBackendCall)
#include "test_backend_call.moc"

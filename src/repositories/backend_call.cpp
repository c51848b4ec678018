#include "repositories/backend_call.h"

#include "common/no_sign_on.h"
#include "common/off_thread.h"
#include "repositories/answer_reader.h"
#include "repositories/body_decoder.h"
#include "repositories/direct_reply.h"
#include "repositories/http_status.h"
#include "repositories/json_answer.h"
#include "repositories/network_thread.h"
#include "repositories/request_body.h"
#include "repositories/system_proxy.h"
#include "repositories/token_source.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The error QNetworkReply derives from an HTTP status alone, once the answer (body included) has
// arrived whole; none below 400.
QNetworkReply::NetworkError statusErrorOf(int status)
{
    switch (status) {
    case 400:
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError; // unless a proxy asked (see sendRequest)
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        return status >= 400 ? QNetworkReply::UnknownContentError : QNetworkReply::NoError;
    }
}

// Whether the answer's body ends only where its connection closes: it has a body by its status,
// and announces neither its length nor chunks.
bool bodyEndsAtClose(const QNetworkReply &reply, int status)
{
    if ((status >= 100 && status < 200) || status == 204 || status == 304)
        return false;
    // HTTP/2 ends every answer with a frame of its own, whatever the headers say.
    if (reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
        return false;
    if (reply.hasRawHeader("Content-Length"))
        return false;
    return !reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

// The connection ended after the request went out and before a whole status line and headers
// came back. Qt then tries to send the request again, which its body, readable once, refuses.
bool answerWasLost(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError;
}

// A body in a content coding that did not decode.
QString damagedCompressionText()
{
    return u"A resposta do servidor veio comprimida com defeito e não pôde ser lida"_s;
}

// The body of an answer that announces its length came with that many bytes (before any
// decoding); fewer were cut.
void requireAnnouncedLength(const QNetworkReply &reply, int status, qint64 receivedBytes)
{
    if ((status >= 100 && status < 200) || status == 204 || status == 304 || !reply.hasRawHeader("Content-Length"))
        return;
    bool valid = false;
    const qint64 announced = reply.rawHeader("Content-Length").trimmed().toLongLong(&valid);
    if (valid && announced != receivedBytes)
        throw TransportError(
            u"A resposta do servidor terminou com %1 de %2 bytes anunciados"_s.arg(receivedBytes).arg(announced));
}

bool fitsInHeader(const QByteArray &value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// Sends the request with a body that can be read only once, so that Qt cannot send it again by
// itself (RequestBody); the body goes with the reply.
QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &method,
                    const QByteArray &bytes)
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *body = new RequestBody(bytes);
    QNetworkReply *reply = nullptr;
    if (method == "PUT")
        reply = manager.put(request, body);
    else if (method == "POST")
        reply = manager.post(request, body);
    else
        reply = manager.sendCustomRequest(request, method, body);
    body->setParent(reply);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, body, [body] { body->answerArrived(); });
    return reply;
}

} // namespace

QUrl joinUrl(const QString &baseUrl, const QString &path)
{
    return QUrl(baseUrl + path);
}

QByteArray compactJsonBody(const nlohmann::ordered_json &body)
{
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<QString> requireToken(TokenSource &tokens)
{
    // Named before co_await: see scripts/check-coroutines.
    QCoro::Task<std::optional<QString>> reading = tokens.getToken();
    std::optional<QString> token = co_await std::move(reading);
    if (!token)
        throw AppException(u"Usuário não autenticado"_s);
    co_return *std::move(token);
}

namespace {

// The whole exchange of sendRequest, on the thread it runs on.
QCoro::Task<BackendAnswer> exchange(QByteArray method, QUrl url, QByteArray jsonBody,
                                    std::optional<QString> bearerToken, AnswerLimit limit,
                                    std::shared_ptr<ArrivingBody> ahead)
{
    QNetworkRequest request(url);
    // Set whole: Qt would send "application/json" without the charset.
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    if (bearerToken) {
        const QByteArray token = bearerToken->toUtf8();
        if (!fitsInHeader(token))
            throw TransportError(u"O token de acesso contém caracteres que não podem ir num cabeçalho HTTP"_s);
        request.setRawHeader("Authorization", "Bearer " + token);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    forbidAutomaticSignOn(request);
    // Asked for here, a coded body comes from Qt as it came over the wire, and the reader decodes
    // it once, into its place. Left to Qt, a large one is decoded twice (the second time only to
    // count its size) and copied between buffers on the way.
    request.setRawHeader("Accept-Encoding", BodyDecoder::acceptedCodings);
    // A success answer whose length is announced, within its limit, is received by Qt's network
    // thread straight into one buffer of that length, which the reader reads from, instead of in
    // pieces handed over one at a time: a large list arrives about a tenth sooner. Qt does this by
    // itself up to 128 KiB. An answer that is not read would only have its buffer made in vain.
    if (limit.successBodyRead)
        request.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, limit.successBytes);

    // A proxy that wants a password gets none from us: only the system's own sign-on, which Qt
    // offers to a proxy that asks for Windows sign-on, and credentials written in the proxy
    // setting itself. The user is told why the call failed.
    bool proxyAskedForCredentials = false;
    // Declared in this order so that the reply goes before its manager, and the manager (with its
    // connections) when the call ends.
    QNetworkAccessManager manager;
    QCoro::Task<QList<QNetworkProxy>> lookingUp = lookUpProxies(url);
    QList<QNetworkProxy> proxies = co_await std::move(lookingUp);
    // A body read while it arrives is received on this thread, over a connection of its own, when
    // no proxy is in the way: see DirectReply.
    const bool direct = ahead && goesWithoutProxy(proxies, url);
    useProxies(manager, std::move(proxies));
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired,
                     [&proxyAskedForCredentials] { proxyAskedForCredentials = true; });
    const std::unique_ptr<QNetworkReply> reply(direct ? new DirectReply(request, method, jsonBody)
                                                      : send(manager, request, method, jsonBody));
    AnswerReader reader(*reply, limit, qsizetype(simdjson::SIMDJSON_PADDING), std::move(ahead));
    AnswerReader::Whole whole = reader.whole();
    co_await whole;

    if (proxyAskedForCredentials && reply->error() == QNetworkReply::ProxyAuthenticationRequiredError)
        throw TransportError(u"O proxy da rede pede usuário e senha, que este programa não envia; "
                             u"peça à equipe de TI acesso ao servidor pelo proxy"_s);
    if (reader.exceeded())
        throw TransportError(
            u"A resposta do servidor passa do limite de %1 MiB"_s.arg(reader.limitBytes() / (1024 * 1024)));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Ending at the headers aborted the reply on purpose: what followed them does not count.
    const QNetworkReply::NetworkError error = reader.endedAtHeaders() ? QNetworkReply::NoError : reply->error();
    if (reader.unreadable())
        throw TransportError(damagedCompressionText());
    if (!status.isValid() && answerWasLost(error))
        throw AnswerLostError(u"A conexão com o servidor foi encerrada antes da resposta"_s);
    if (error != QNetworkReply::NoError && !(status.isValid() && statusErrorOf(status.toInt()) == error)) {
        // Qt names a stream that HTTP/2 reset by the reset's code ("Internal server error"), which
        // reads as if the server had answered so.
        if (status.isValid())
            throw TransportError(u"A resposta do servidor foi interrompida antes do fim"_s);
        throw TransportError(reply->errorString());
    }
    if (!status.isValid())
        throw TransportError(u"Resposta sem status HTTP"_s);
    // Over TLS such a body cannot be told from one cut short: Qt does not say whether the server's
    // close_notify came before the close.
    if (!reader.endedAtHeaders() && url.scheme() == u"https" && bodyEndsAtClose(*reply, status.toInt()))
        throw TransportError(
            u"A resposta não informa seu tamanho e termina no fechamento da conexão TLS: não se sabe se chegou inteira"_s);

    BackendAnswer answer;
    answer.status = status.toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    if (reply->hasRawHeader("Content-Type"))
        answer.contentType = reply->rawHeader("Content-Type");
    answer.body = reader.takeBody(answer.bodyOwner);
    // Qt compares a body with its Content-Length over HTTP/1.1 only.
    if (!reader.endedAtHeaders() && reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
        requireAnnouncedLength(*reply, answer.status, reader.receivedBytes());
    co_return answer;
}

} // namespace

QCoro::Task<BackendAnswer> sendRequest(QByteArray method, QUrl url, QByteArray jsonBody,
                                       std::optional<QString> bearerToken, AnswerLimit limit,
                                       std::shared_ptr<ArrivingBody> ahead)
{
    auto start = [method = std::move(method), url = std::move(url), jsonBody = std::move(jsonBody),
                  bearerToken = std::move(bearerToken), limit,
                  ahead = std::move(ahead)] { return exchange(method, url, jsonBody, bearerToken, limit, ahead); };
    QCoro::Task<BackendAnswer> exchanging = runOnNetworkThread<BackendAnswer>(std::move(start));
    co_return co_await std::move(exchanging);
}

void throwErrorAnswer(const BackendAnswer &answer, const BackendEndpoint &endpoint)
{
    std::unique_ptr<JsonAnswer> json;
    try {
        json = parseJsonAnswer(answer);
    } catch (const JsonError &notJson) {
        // Without a body there is nothing but the reader's word to give.
        if (answer.body.isEmpty())
            throw;
        throw JsonError(statusText(answer.status, answer.reason) + u": "_s + notJson.textForm());
    }
    requireObject(json->root);
    const std::optional<QString> error = errorMemberText(json->text);
    throw AppException(endpoint.errorPrefix + error.value_or(endpoint.fallbackText));
}

QCoro::Task<BackendAnswer> callEndpoint(BackendEndpoint endpoint, QUrl url, QByteArray jsonBody,
                                        std::optional<QString> bearerToken, std::shared_ptr<ArrivingBody> ahead)
{
    // Arguments, tasks and work are named before co_await: see scripts/check-coroutines.
    const AnswerLimit limit{endpoint.successStatus, endpoint.maxAnswerBytes, maxErrorAnswerBytes,
                            endpoint.successBodyRead};
    QCoro::Task<BackendAnswer> sending = sendRequest(endpoint.method, std::move(url), std::move(jsonBody),
                                                     std::move(bearerToken), limit, std::move(ahead));
    BackendAnswer answer;
    try {
        answer = co_await std::move(sending);
    } catch (const AnswerLostError &lost) {
        if (endpoint.lostAnswerNote.isEmpty())
            throw;
        throw AnswerLostError(lost.textForm() + endpoint.lostAnswerNote);
    }
    if (answer.status == endpoint.successStatus)
        co_return answer;
    // An error body can be as large as any answer: it is decoded off the UI thread.
    auto readError
        = [answer = std::move(answer), endpoint = std::move(endpoint)] { throwErrorAnswer(answer, endpoint); };
    QCoro::Task<> reading = runOffThread(std::move(readError));
    co_await std::move(reading);
    throw std::logic_error("throwErrorAnswer returned");
}

AppException communicationFailure(const std::exception_ptr &caught)
{
    return AppException(u"Erro na comunicação com a API: "_s + textForm(caught));
}

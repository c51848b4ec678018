#include "repositories/backend_call.h"

#include "common/no_sign_on.h"
#include "common/off_thread.h"
#include "repositories/answer_reader.h"
#include "repositories/json_answer.h"
#include "repositories/request_body.h"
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

// Errors that QNetworkReply derives from the HTTP status alone: the server answered, and its
// answer (body included) was received whole.
bool isStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError: // unless a proxy asked (see sendRequest)
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

// Whether the answer's body ends only where its connection closes: it has a body by its status,
// and announces neither its length nor chunks. Qt drops a compressed answer's Content-Length and
// keeps it as an attribute.
bool bodyEndsAtClose(const QNetworkReply &reply, int status)
{
    if ((status >= 100 && status < 200) || status == 204 || status == 304)
        return false;
    // HTTP/2 ends every answer with a frame of its own, whatever the headers say.
    if (reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
        return false;
    if (reply.hasRawHeader("Content-Length") || reply.attribute(QNetworkRequest::OriginalContentLengthAttribute).isValid())
        return false;
    return !reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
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
    // Named before co_await: see the rule at runOffThread (common/off_thread.h).
    QCoro::Task<std::optional<QString>> reading = tokens.getToken();
    std::optional<QString> token = co_await std::move(reading);
    if (!token)
        throw AppException(u"Usuário não autenticado"_s);
    co_return *std::move(token);
}

QCoro::Task<BackendAnswer> sendRequest(QByteArray method, QUrl url, QByteArray jsonBody,
                                       std::optional<QString> bearerToken, AnswerLimit limit)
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

    // A proxy that wants a password gets none from us: only the system's own sign-on, which Qt
    // offers to a proxy that asks for Windows sign-on, and credentials written in the proxy
    // setting itself. The user is told why the call failed.
    bool proxyAskedForCredentials = false;
    // Declared in this order so that the reply goes before its manager, and the manager (with its
    // connections) when the call ends.
    QNetworkAccessManager manager;
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired,
                     [&proxyAskedForCredentials] { proxyAskedForCredentials = true; });
    const std::unique_ptr<QNetworkReply> reply(send(manager, request, method, jsonBody));
    AnswerReader reader(*reply, limit, qsizetype(simdjson::SIMDJSON_PADDING));
    co_await reader.whole();

    if (proxyAskedForCredentials && reply->error() == QNetworkReply::ProxyAuthenticationRequiredError)
        throw TransportError(u"O proxy da rede pede usuário e senha, que este programa não envia; "
                             u"peça à equipe de TI acesso ao servidor pelo proxy"_s);
    if (reader.exceeded())
        throw TransportError(u"A resposta do servidor passa do limite de %1 MiB"_s.arg(reader.limitBytes() / (1024 * 1024)));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Ending at the headers aborted the reply on purpose: what followed them does not count.
    const QNetworkReply::NetworkError error = reader.endedAtHeaders() ? QNetworkReply::NoError : reply->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error)))
        throw TransportError(reply->errorString());
    if (!status.isValid())
        throw TransportError(u"Resposta sem status HTTP"_s);
    // Over TLS such a body cannot be told from one cut short: Qt does not say whether the server's
    // close_notify came before the close.
    if (!reader.endedAtHeaders() && url.scheme() == u"https" && bodyEndsAtClose(*reply, status.toInt()))
        throw TransportError(u"A resposta não informa seu tamanho e termina no fechamento da conexão TLS: não se sabe se chegou inteira"_s);

    BackendAnswer answer;
    answer.status = status.toInt();
    if (reply->hasRawHeader("Content-Type"))
        answer.contentType = reply->rawHeader("Content-Type");
    answer.body = reader.takeBody();
    co_return answer;
}

void throwErrorAnswer(const BackendAnswer &answer, const BackendEndpoint &endpoint)
{
    const std::unique_ptr<JsonAnswer> json = parseJsonAnswer(answer);
    requireObject(json->root);
    const std::optional<QString> error = errorMemberText(json->text);
    throw AppException(endpoint.errorPrefix + error.value_or(endpoint.fallbackText));
}

QCoro::Task<BackendAnswer> callEndpoint(BackendEndpoint endpoint, QUrl url, QByteArray jsonBody,
                                        std::optional<QString> bearerToken)
{
    // Arguments, tasks and work are named before co_await: see the rule at runOffThread (common/off_thread.h).
    const AnswerLimit limit{endpoint.successStatus, endpoint.maxAnswerBytes, maxErrorAnswerBytes, endpoint.successBodyRead};
    QCoro::Task<BackendAnswer> sending =
        sendRequest(endpoint.method, std::move(url), std::move(jsonBody), std::move(bearerToken), limit);
    BackendAnswer answer = co_await std::move(sending);
    if (answer.status == endpoint.successStatus)
        co_return answer;
    // An error body can be as large as any answer: it is decoded off the UI thread.
    auto readError = [answer = std::move(answer), endpoint = std::move(endpoint)] { throwErrorAnswer(answer, endpoint); };
    QCoro::Task<> reading = runOffThread(std::move(readError));
    co_await std::move(reading);
    throw std::logic_error("throwErrorAnswer returned");
}

AppException communicationFailure(const std::exception_ptr &caught)
{
    return AppException(u"Erro na comunicação com a API: "_s + textForm(caught));
}

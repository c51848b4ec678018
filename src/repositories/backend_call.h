#pragma once

// The rules every backend call shares: URL joining, headers, body, one HTTP client per call,
// status check, body decoding by charset, the error answer and the failure wrapping.

#include "common/app_exception.h"
#include "repositories/answer_reader.h"
#include "repositories/backend_answer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

class ArrivingBody;
class TokenSource;

// The most body bytes of an answer that is small by nature: a login answer and every error
// answer, whatever the endpoint. A longer one fails as a transport failure.
constexpr qint64 maxErrorAnswerBytes = qint64(4) * 1024 * 1024;

// The connection ended after the request went out and before any answer came: whether the
// server acted on the request cannot be known.
class AnswerLostError : public TransportError {
    using TransportError::TransportError;
};

// What is particular to one endpoint.
struct BackendEndpoint {
    QByteArray method;                           // "PUT", "POST" or "PATCH"
    int successStatus;                           // the one status that counts as success
    QString errorPrefix;                         // put before the "error" text of an error answer ("" for the login)
    QString fallbackText;                        // stands for "error" when the member is absent or null
    qint64 maxAnswerBytes = maxErrorAnswerBytes; // the most body bytes of the success answer
    // False for an endpoint whose success answer is its status alone: the call succeeds as soon
    // as that status and its headers are in, and the body is never waited for nor read.
    bool successBodyRead = true;
    // Added to the failure when the connection ends before the answer: what the user cannot know
    // then ("" when the request changes nothing).
    QString lostAnswerNote = {};
};

// The client's base URL followed by the endpoint path, joined as text with no separator of its own.
QUrl joinUrl(const QString &baseUrl, const QString &path);

// The request body: compact JSON text (no whitespace), members in insertion order, UTF-8.
// Throws nlohmann::json::type_error for a text that is not valid UTF-8.
QByteArray compactJsonBody(const nlohmann::ordered_json &body);

// The token of an authenticated call. Fails with AppException("Usuário não autenticado") when
// none is stored; that failure is never wrapped and means that no request is sent.
QCoro::Task<QString> requireToken(TokenSource &tokens);

// Sends one request through an HTTP client of its own, which is gone when the call ends, and
// waits for the complete answer. The client lives on the network thread (network_thread.h),
// where the answer is received, decompressed and read; the caller resumes on its own thread.
// Headers: Content-Type application/json; charset=utf-8, and
// "Authorization: Bearer <token>" when a token is given. Standard certificate checks, no time
// limit. The proxy the system names is looked up off the UI thread first (a PAC script or WPAD
// may take seconds). Redirects are not followed (the token must not travel to another host): a
// 3xx status is returned as the answer. No credentials of the user's system or of Qt's cache are
// offered to an authentication challenge: its 401 is the answer. Any HTTP status is an answer.
// TransportError is thrown for a failure to send or receive the whole answer (refused
// connection, TLS, a body cut short or, over HTTP/2, of another length than announced, a
// compressed body that does not decompress), for a token that cannot go into a header (CR, LF or
// NUL in it), for a body beyond the limit for its status, whose reading ends as soon as that is
// known, and, over TLS, for a body that announces neither its length nor chunks, whose end cannot
// be told from a cut; AnswerLostError when the connection ended before any answer. The request
// leaves once: Qt does not send it again when its connection breaks. Under a 4xx or 5xx status Qt
// reports the status alone, so a body cut short there comes back as it arrived: it fails on the
// error path. A success answer whose body is not read (AnswerLimit) comes back at its headers,
// with an empty body. With `ahead`, a success body of announced length may be read while it arrives
// (AnswerReader); the answer is the same. Such a call, when no proxy is in the way, is received on
// the calling thread over a connection of its own (DirectReply), which holds a body under any
// status to its announced length or chunks.
QCoro::Task<BackendAnswer> sendRequest(QByteArray method, QUrl url, QByteArray jsonBody,
                                       std::optional<QString> bearerToken,
                                       AnswerLimit limit = {200, maxErrorAnswerBytes, maxErrorAnswerBytes},
                                       std::shared_ptr<ArrivingBody> ahead = {});

// The failure of an answer whose status is not the endpoint's success status: the body is decoded
// and parsed, and its "error" member (or the fallback) makes AppException(errorPrefix + text).
// A body that is not JSON, or not an object, throws that failure instead; one that is not JSON
// (a front server's HTML page) with the status before its text ("HTTP 502 Bad Gateway: ..."),
// unless it is empty.
[[noreturn]] void throwErrorAnswer(const BackendAnswer &answer, const BackendEndpoint &endpoint);

// Sends the endpoint's request and returns the answer when its status is the success status;
// throws the error answer's failure otherwise.
// The error answer is decoded and parsed on a pool thread.
QCoro::Task<BackendAnswer> callEndpoint(BackendEndpoint endpoint, QUrl url, QByteArray jsonBody,
                                        std::optional<QString> bearerToken, std::shared_ptr<ArrivingBody> ahead = {});

// AppException("Erro na comunicação com a API: " + the text form of the caught failure).
AppException communicationFailure(const std::exception_ptr &caught);

// Awaits a call: whatever it throws reaches the caller wrapped by communicationFailure.
template<typename T>
QCoro::Task<T> wrapCommunicationFailures(QCoro::Task<T> block)
{
    std::exception_ptr caught;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(block);
            co_return;
        } else {
            co_return co_await std::move(block);
        }
    } catch (...) {
        caught = std::current_exception();
    }
    throw communicationFailure(caught);
}

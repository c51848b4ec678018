/*
 * Logs a user in: the credentials go out as JSON, the answer is parsed off the calling thread, the
 * token is saved, and only then is the user record returned or its failure thrown. That failure
 * travels as a value beside the token, so a bad record cannot keep a good token from being stored.
 * login wraps the whole chain, giving its failures one form.
 */
#include "repositories/auth_repository.h"

#include "common/off_thread.h"
#include "models/strict_json.h"
#include "repositories/backend_call.h"
#include "repositories/json_answer.h"
#include "repositories/token_source.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

const BackendEndpoint loginEndpoint{"PUT", 200, QString(), u"Erro desconhecido no login"_s};

QByteArray loginBody(const QString &email, const QString &password)
{
    nlohmann::ordered_json body;
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    return compactJsonBody(body);
}

// The user record, or the failure of building it.
std::variant<UserModel, std::exception_ptr> userRecordOf(JsonObject &object)
{
    try {
        return UserModel::fromJson(object);
    } catch (...) {
        return std::current_exception();
    }
}

QCoro::Task<UserModel> sendLogin(QUrl url, QString email, QString password, std::shared_ptr<TokenSource> storage)
{
    // Every awaited task is named first: see scripts/check-coroutines.
    QCoro::Task<BackendAnswer> sending
        = callEndpoint(loginEndpoint, std::move(url), loginBody(email, password), std::nullopt);
    BackendAnswer answer = co_await std::move(sending);
    // The closure takes over the answer, so the bytes stay alive for as long as the other thread
    // parses them.
    auto read = [answer = std::move(answer)] { return readLoginAnswer(answer); };
    QCoro::Task<LoginAnswer> reading = runOffThread(std::move(read));
    LoginAnswer login = co_await std::move(reading);
    QCoro::Task<> saving = storage->saveToken(login.token);
    co_await std::move(saving);
    if (const auto *failure = std::get_if<std::exception_ptr>(&login.user))
        std::rethrow_exception(*failure);
    co_return std::get<UserModel>(std::move(login.user));
}

} // namespace

LoginAnswer readLoginAnswer(const BackendAnswer &answer)
{
    const std::unique_ptr<JsonAnswer> json = parseJsonAnswer(answer);
    QString token;
    JsonObject object = requireObject(json->root);
    static constexpr std::array<std::string_view, 1> tokenKey{"token"};
    // tokenKey has a single entry, so the callback can ignore the index it is given.
    strict_json::readFields(object, UserModel::jsonRecord, tokenKey,
                            [&token](std::size_t, simdjson::ondemand::value &value) {
                                token = strict_json::readText(value, {UserModel::jsonRecord, tokenKey[0]});
                            });
    // On-demand objects are read forwards and readFields has already gone through the first one,
    // so the record is read from an object taken anew from the root.
    JsonObject record = requireObject(json->root);
    std::variant<UserModel, std::exception_ptr> user = userRecordOf(record);
    return {std::move(token), std::move(user)};
}

AuthRepository::AuthRepository(QString baseUrl, std::shared_ptr<TokenSource> storageService)
    : _baseUrl(std::move(baseUrl))
    , _storageService(std::move(storageService))
{
}

QCoro::Task<UserModel> AuthRepository::login(QString email, QString password)
{
    // Everything the call needs is taken before its first wait.
    const QUrl url = joinUrl(_baseUrl, u"Login"_s);
    // sendLogin takes its parameters by value: its coroutine holds its own share of the token
    // storage, which therefore lasts until the save even if this repository is gone by then.
    QCoro::Task<UserModel> call
        = wrapCommunicationFailures(sendLogin(url, std::move(email), std::move(password), _storageService));
    co_return co_await std::move(call);
}

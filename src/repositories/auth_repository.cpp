#include "repositories/auth_repository.h"

#include "common/off_thread.h"
#include "models/json_text_member.h"
#include "repositories/backend_call.h"
#include "repositories/json_answer.h"
#include "services/storage_service.h"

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

QCoro::Task<UserModel> sendLogin(QUrl url, QString email, QString password, std::shared_ptr<StorageService> storage)
{
    // Every awaited task is named first: GCC 12 destroys temporaries and lambda captures made inside
    // an awaited expression twice.
    QCoro::Task<BackendAnswer> sending = exchange(loginEndpoint, std::move(url), loginBody(email, password), std::nullopt);
    BackendAnswer answer = co_await std::move(sending);
    auto parse = [answer = std::move(answer)] { return parseJsonAnswer(answer); };
    QCoro::Task<std::unique_ptr<JsonAnswer>> parsing = runOffThread(std::move(parse));
    const std::unique_ptr<JsonAnswer> json = co_await std::move(parsing);
    const simdjson::dom::object object = requireObject(json->root);
    QCoro::Task<> saving = storage->saveToken(textMember(object, "token"));
    co_await std::move(saving);
    co_return UserModel::fromJson(object);
}

} // namespace

AuthRepository::AuthRepository(QString baseUrl, std::shared_ptr<StorageService> storageService)
    : _baseUrl(std::move(baseUrl)), _storageService(std::move(storageService))
{
}

QCoro::Task<UserModel> AuthRepository::login(QString email, QString password)
{
    // Everything the call needs is taken before its first wait.
    const QUrl url = joinUrl(_baseUrl, u"Login"_s);
    QCoro::Task<UserModel> call = guarded(sendLogin(url, std::move(email), std::move(password), _storageService));
    co_return co_await std::move(call);
}

#pragma once

#include "models/user_model.h"

#include <QString>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <variant>

class TokenSource;
struct BackendAnswer;

// A successful login answer, read: the token to store, and the user record or the failure of
// building it, which counts only once the token is stored.
struct LoginAnswer {
    QString token;
    std::variant<UserModel, std::exception_ptr> user;
};

// Makes the login call and stores the token it receives.
class AuthRepository {
public:
    // baseUrl is the backend's base URL followed by one "/"; the login path is appended to it.
    AuthRepository(QString baseUrl, std::shared_ptr<TokenSource> storageService);

    // PUT baseUrl + "Login" with {"email","password"}. On status 200 the answer's "token" is stored
    // before the record is built, so an answer without a text "email" leaves the token stored and
    // fails. Every failure arrives wrapped: "Erro na comunicação com a API: " + its text form.
    QCoro::Task<UserModel> login(QString email, QString password);

    const QString &baseUrl() const { return _baseUrl; }

private:
    QString _baseUrl;
    std::shared_ptr<TokenSource> _storageService;
};

// Decodes a login answer of status 200 by its charset and reads it: what login does off the UI
// thread. The whole body must be JSON and its root an object with a text "token", present once;
// otherwise it throws (JsonError, ConversionError, MediaTypeError, CharsetError).
LoginAnswer readLoginAnswer(const BackendAnswer &answer);

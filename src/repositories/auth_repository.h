#pragma once

#include "models/user_model.h"

#include <QString>

#include <QCoroTask>

#include <memory>

class StorageService;

// Makes the login call and stores the token it receives.
class AuthRepository {
public:
    // baseUrl is the backend's base URL followed by one "/"; the login path is appended to it.
    AuthRepository(QString baseUrl, std::shared_ptr<StorageService> storageService);

    // PUT baseUrl + "Login" with {"email","password"}. On status 200 the answer's "token" is stored
    // before the record is built, so an answer without a text "email" leaves the token stored and
    // fails. Every failure arrives wrapped: "Erro na comunicação com a API: " + its text form.
    QCoro::Task<UserModel> login(QString email, QString password);

    const QString &baseUrl() const { return _baseUrl; }

private:
    QString _baseUrl;
    std::shared_ptr<StorageService> _storageService;
};

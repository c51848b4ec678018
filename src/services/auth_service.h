#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>

class AuthRepository;

// What the login screen calls.
class AuthService {
public:
    explicit AuthService(std::shared_ptr<AuthRepository> authRepository);

    // Logs in through the repository and drops the user record; a failure passes unchanged.
    QCoro::Task<> login(QString email, QString password);

private:
    std::shared_ptr<AuthRepository> _authRepository;
};

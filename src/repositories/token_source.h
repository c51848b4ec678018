#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// Where the backend clients keep and find the access token. The clients depend on this and not on
// how the token is stored; StorageService is the one the application gives them.
class TokenSource {
public:
    virtual ~TokenSource() = default;

    // Keeps the token, replacing the one kept before.
    virtual QCoro::Task<> saveToken(QString token) = 0;
    // The token kept, or nothing when none is. Read anew at every call: never a copy.
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
};

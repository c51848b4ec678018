#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class ProtectedStore;

// Keeps the access token between runs, under the key "authToken" of the protected per-user store.
// Every read goes to the store; no copy of the token is kept in memory.
class StorageService {
public:
    explicit StorageService(std::shared_ptr<ProtectedStore> storage);

    // The protected store of this operating system, opened with its default options.
    static std::shared_ptr<ProtectedStore> defaultStorage();

    QCoro::Task<> saveToken(QString token);
    QCoro::Task<std::optional<QString>> getToken();

private:
    std::shared_ptr<ProtectedStore> _storage;
};

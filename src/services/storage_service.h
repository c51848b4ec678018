#pragma once

#include "repositories/token_source.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class ProtectedStore;

// Keeps the access token between runs, under the key "authToken" of the protected per-user store.
// Every read goes to the store; no copy of the token is kept in memory.
class StorageService : public TokenSource {
public:
    explicit StorageService(std::shared_ptr<ProtectedStore> storage);

    // The protected store of this operating system, opened with its default options.
    static std::shared_ptr<ProtectedStore> defaultStorage();

    QCoro::Task<> saveToken(QString token) override;
    QCoro::Task<std::optional<QString>> getToken() override;

private:
    std::shared_ptr<ProtectedStore> _storage;
};

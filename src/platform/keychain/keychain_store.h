#pragma once

#include "platform/protected_store.h"

#include <QString>

// The protected store on Linux and macOS: one entry of the desktop's keyring (Secret Service or
// KWallet, the macOS Keychain) reached through qtkeychain. There is no plain-text fallback: without
// a reachable keyring every operation fails with StoreError. Any thread may call it; each call
// blocks until the keyring has answered, so it belongs off the UI thread. A call still waiting when
// the application object is destroyed fails with StoreError then (see keychain_thread.h).
class KeychainStore : public ProtectedStore {
public:
    explicit KeychainStore(QString service = QStringLiteral("UloVant"), QString key = QStringLiteral("entries"));

    std::optional<std::string> read() override;
    void write(const std::string &bytes) override;
    void remove() override;

private:
    QString _service;
    QString _key;
};

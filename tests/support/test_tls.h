#pragma once

// Throw-away certificates for the loopback backends: a CA made when the test process first asks,
// a server certificate for 127.0.0.1 and localhost signed by it, and a self-signed one that no one
// trusts. The test process trusts the CA through QSslConfiguration::defaultConfiguration() only;
// the application code is never told about it. The PEM files live in a temporary folder that goes
// when the process ends.

#include "backend_types.h"

#include <QSslCertificate>
#include <QTemporaryDir>

class TestTls {
public:
    // Made on first call, thread-safe; throws std::runtime_error when the files cannot be made.
    static const TestTls &instance();

    // Certificate chain and key of a server for 127.0.0.1 and localhost that the test process trusts.
    backend_sim::TlsFiles trustedServer() const;
    // The same names, self-signed: a client with standard checks refuses it.
    backend_sim::TlsFiles untrustedServer() const;
    QSslCertificate certificateAuthority() const { return _certificateAuthority; }

private:
    TestTls();
    QString filePath(QStringView name) const;

    QTemporaryDir _folder;
    QSslCertificate _certificateAuthority;
};

/*
 * Builds throw-away TLS credentials with OpenSSL, writes them as PEM files into a temporary folder
 * and makes Qt's default TLS configuration accept the authority among them. All of this happens in
 * the constructor, which instance() runs once; the two server accessors only hand out paths. Each
 * certificate goes through makeCertificate(), whose steps depend on their order: names and public
 * key first, then extensions, then the signature. OpenSSL failures become exceptions through
 * require().
 */
#include "test_tls.h"

#include <QFile>
#include <QSslConfiguration>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The free function is a template argument, so the deleter holds no state and one template serves
// each OpenSSL type below.
template<auto Free>
struct OpenSslDeleter {
    template<typename T>
    void operator()(T *object) const
    {
        Free(object);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, OpenSslDeleter<X509_free>>;
using BigNumberPtr = std::unique_ptr<BIGNUM, OpenSslDeleter<BN_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, OpenSslDeleter<X509_EXTENSION_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO_free_all>>;

// Pass a verb phrase: "set the subject" gives "test TLS: cannot set the subject". The throw
// unwinds through the owning pointers, which free what was built so far.
void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test TLS: cannot ") + what);
}

KeyPtr makeKey()
{
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    require(key != nullptr, "make an EC key");
    return key;
}

// Both pointers are borrowed and must stay valid during makeCertificate(). For a self-signed
// certificate, key is the subject's own private key.
struct Issuer {
    X509 *certificate; // null: the certificate signs itself
    EVP_PKEY *key;
};

// A certificate valid from an hour ago for thirty days, with a random serial number and the given
// X.509v3 extensions (name, value in the form of an OpenSSL configuration line).
CertificatePtr makeCertificate(const char *commonName, EVP_PKEY *key, const Issuer &issuer,
                               const std::vector<std::pair<int, const char *>> &extensions)
{
    CertificatePtr certificate(X509_new());
    require(certificate != nullptr, "allocate a certificate");
    X509 *cert = certificate.get();
    // The version is stored counting from zero, so 2 means X.509 v3, the version that allows
    // extensions.
    require(X509_set_version(cert, 2) == 1, "set the certificate version");

    // With 63 random bits the serial stays positive and fits in eight bytes. The conversion writes
    // straight into the certificate's own serial field.
    BigNumberPtr serial(BN_new());
    require(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1
                && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr,
            "set a serial number");
    require(X509_gmtime_adj(X509_getm_notBefore(cert), -60L * 60) != nullptr
                && X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 60 * 60) != nullptr,
            "set the validity");

    X509_NAME *subject = X509_get_subject_name(cert);
    require(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0)
                == 1,
            "set the subject");
    // A self-signed certificate copies its issuer name from its own subject, so the subject must
    // already be filled in here.
    X509 *issuerCertificate = issuer.certificate ? issuer.certificate : cert;
    require(X509_set_issuer_name(cert, X509_get_subject_name(issuerCertificate)) == 1, "set the issuer");
    require(X509_set_pubkey(cert, key) == 1, "set the public key");

    X509V3_CTX context;
    // The context lets extension values refer to real certificates: "hash" is computed from the
    // subject's public key, and "keyid:always" reads the issuer's key identifier. Hence the key is
    // set before this loop.
    X509V3_set_ctx(&context, issuerCertificate, cert, nullptr, nullptr, 0);
    for (const auto &[nid, value] : extensions) {
        // X509_add_ext stores a copy, so the pointer still owns this extension and frees it on
        // each pass.
        ExtensionPtr extension(X509V3_EXT_nconf_nid(nullptr, &context, nid, value));
        require(extension && X509_add_ext(cert, extension.get(), -1) == 1, "add a certificate extension");
    }
    // Signing comes last because the signature covers everything set above. Success returns the
    // signature's length, not 1.
    require(X509_sign(cert, issuer.key, EVP_sha256()) > 0, "sign the certificate");
    return certificate;
}

BioPtr createFile(const QString &path)
{
    BioPtr file(BIO_new_file(QFile::encodeName(path).constData(), "w"));
    require(file != nullptr, "create a PEM file");
    return file;
}

void writeCertificate(const QString &path, X509 *certificate)
{
    // The temporary BIO lives until the end of this statement, so the file is flushed and closed
    // before anyone reads it.
    require(PEM_write_bio_X509(createFile(path).get(), certificate) == 1, "write a certificate");
}

void writeKey(const QString &path, EVP_PKEY *key)
{
    // Without a cipher the key is written unencrypted, so reading it needs no passphrase.
    require(PEM_write_bio_PrivateKey(createFile(path).get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "write a private key");
}

// backend.ulovant.test resolves nowhere (.test is reserved): a client reaches it through a proxy only.
const char *const serverNames = "DNS:localhost,DNS:backend.ulovant.test,IP:127.0.0.1";

} // namespace

const TestTls &TestTls::instance()
{
    // If the constructor throws, the static stays unmade and the next call tries again.
    static const TestTls tls;
    return tls;
}

TestTls::TestTls()
{
    require(_folder.isValid(), "create a temporary folder");

    const KeyPtr authorityKey = makeKey();
    const CertificatePtr authority
        = makeCertificate("UloVant test CA", authorityKey.get(), {nullptr, authorityKey.get()},
                          {{NID_basic_constraints, "critical,CA:TRUE"},
                           {NID_key_usage, "critical,keyCertSign,cRLSign"},
                           {NID_subject_key_identifier, "hash"}});

    const KeyPtr serverKey = makeKey();
    const CertificatePtr server
        = makeCertificate("UloVant loopback server", serverKey.get(), {authority.get(), authorityKey.get()},
                          {{NID_basic_constraints, "critical,CA:FALSE"},
                           {NID_key_usage, "critical,digitalSignature"},
                           {NID_ext_key_usage, "serverAuth"},
                           {NID_subject_alt_name, serverNames},
                           {NID_subject_key_identifier, "hash"},
                           {NID_authority_key_identifier, "keyid:always"}});

    // Names and usages match the trusted server's, so a refusal comes from the missing chain and
    // not from a wrong host name.
    const KeyPtr untrustedKey = makeKey();
    const CertificatePtr untrusted
        = makeCertificate("UloVant untrusted loopback server", untrustedKey.get(), {nullptr, untrustedKey.get()},
                          {{NID_basic_constraints, "critical,CA:FALSE"},
                           {NID_key_usage, "critical,digitalSignature"},
                           {NID_ext_key_usage, "serverAuth"},
                           {NID_subject_alt_name, serverNames}});

    writeCertificate(filePath(u"ca.pem"), authority.get());
    writeCertificate(filePath(u"server.pem"), server.get());
    writeKey(filePath(u"server-key.pem"), serverKey.get());
    writeCertificate(filePath(u"untrusted.pem"), untrusted.get());
    writeKey(filePath(u"untrusted-key.pem"), untrustedKey.get());

    const auto authorities = QSslCertificate::fromPath(filePath(u"ca.pem"));
    require(authorities.size() == 1, "read the CA certificate back");
    _certificateAuthority = authorities.first();

    // The authority is added to a copy of the current defaults, which keeps the existing ones. The
    // change is process-wide.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(_certificateAuthority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString TestTls::filePath(QStringView name) const
{
    return _folder.filePath(name.toString());
}

backend_sim::TlsFiles TestTls::trustedServer() const
{
    return {QFile::encodeName(filePath(u"server.pem")).toStdString(),
            QFile::encodeName(filePath(u"server-key.pem")).toStdString()};
}

backend_sim::TlsFiles TestTls::untrustedServer() const
{
    return {QFile::encodeName(filePath(u"untrusted.pem")).toStdString(),
            QFile::encodeName(filePath(u"untrusted-key.pem")).toStdString()};
}

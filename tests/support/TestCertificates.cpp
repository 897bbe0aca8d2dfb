/*
 * Builds X.509 certificates and keys in memory with OpenSSL and hands them out as PEM text. The
 * constructor makes a signing authority once and keeps it as PEM and DER. Issuing parses that PEM
 * again, makes a new key and signs a server certificate with the authority's key, while the
 * self-signed path leaves the authority out. Both go through one builder, and the resulting text
 * is what the TLS server context is later loaded from.
 */
#include "TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace fw::test {

namespace {

// Free is a template argument, so the deleter holds no state. It must return void, which is why
// BIOs use BIO_free_all: BIO_free returns an int.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(std::string("test certificates: ") + what);
    }
}

KeyPtr newKey()
{
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation failed");
    return key;
}

// The value is in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The certificate must
// already have its public key, since "hash" is computed from it.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "bad extension");
    // Position -1 appends. The certificate stores its own copy, so the extension is still ours to
    // free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string altNames(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses)
{
    std::string names;
    for (const std::string& name : dnsNames) {
        names += (names.empty() ? "" : ",") + std::string("DNS:") + name;
    }
    for (const std::string& ip : ipAddresses) {
        names += (names.empty() ? "" : ",") + std::string("IP:") + ip;
    }
    return names;
}

// A certificate for subject's key, signed by signerKey; issuer null signs itself.
CertPtr makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* signerKey, bool authority,
                        const std::string& subjectAltNames)
{
    CertPtr certificate(X509_new());
    check(certificate != nullptr, "no certificate");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // ASN.1 integers are signed. Clearing the top bit (0x9C becomes 0x1C) keeps the serial
    // positive within its 16 bytes.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Both offsets are seconds from now. The start lies an hour back so that a slightly slow clock
    // still finds the certificate valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Loopback Test"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    // When self-signing, the issuer name is copied from this certificate's own subject, so the
    // subject entries above must be filled in first.
    X509* signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    // Verifiers accept a chain only if its issuer is marked as a CA that may sign certificates.
    // Server certificates get the opposite, plus the serverAuth purpose.
    if (authority) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        if (!subjectAltNames.empty()) {
            addExtension(certificate.get(), signer, NID_subject_alt_name, subjectAltNames);
        }
    }
    addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers all the fields and extensions set above.
    // X509_sign returns the signature's size, or 0 on failure.
    check(X509_sign(certificate.get(), signerKey, EVP_sha256()) > 0, "signing failed");
    return certificate;
}

std::string readAll(BIO* bio)
{
    char* data = nullptr;
    // data points into the BIO's own buffer, which has no terminating zero, so the bytes are
    // copied out by length before the BIO goes.
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

std::string certificatePem(X509* certificate)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    return readAll(bio.get());
}

std::string keyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written unencrypted and can be read back without a
    // passphrase.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return readAll(bio.get());
}

CertPtr certificateFromPem(const std::string& pem)
{
    // The BIO reads pem's memory in place, without a copy. Text that does not parse comes back as
    // a null pointer, which the caller has to check.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return CertPtr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

KeyPtr keyFromPem(const std::string& pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return KeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

} // namespace

SSL_CTX* newServerTlsContext(const TlsIdentity& identity)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    CertPtr certificate = certificateFromPem(identity.certificatePem);
    KeyPtr key = keyFromPem(identity.privateKeyPem);
    // The certificate goes in first, so that loading the key also fails if the two don't match.
    // The context takes its own references, and the local pointers may free theirs on return.
    bool ok = context && certificate && key && SSL_CTX_use_certificate(context, certificate.get()) == 1 &&
              SSL_CTX_use_PrivateKey(context, key.get()) == 1;
    if (!ok) {
        SSL_CTX_free(context);
        throw std::runtime_error("test certificates: bad TLS identity");
    }
    return context;
}

TestCertificates::TestCertificates()
{
    KeyPtr key = newKey();
    CertPtr certificate = makeCertificate("Loopback Test Authority", key.get(), nullptr, key.get(), true, "");
    _authority = {certificatePem(certificate.get()), keyPem(key.get())};
    // With a null output, i2d_X509 only returns the encoded length, which sizes the buffer for the
    // second call.
    int length = i2d_X509(certificate.get(), nullptr);
    check(length > 0, "DER encoding failed");
    _authorityDer.resize(static_cast<size_t>(length));
    // i2d_X509 moves the pointer it is given past the written bytes, so it gets a copy.
    unsigned char* out = _authorityDer.data();
    i2d_X509(certificate.get(), &out);
}

TlsIdentity TestCertificates::issue(const std::vector<std::string>& dnsNames,
                                    const std::vector<std::string>& ipAddresses) const
{
    CertPtr authority = certificateFromPem(_authority.certificatePem);
    KeyPtr authorityKey = keyFromPem(_authority.privateKeyPem);
    KeyPtr key = newKey();
    std::string commonName = dnsNames.empty() ? (ipAddresses.empty() ? "server" : ipAddresses[0]) : dnsNames[0];
    CertPtr certificate = makeCertificate(commonName, key.get(), authority.get(), authorityKey.get(), false,
                                          altNames(dnsNames, ipAddresses));
    return {certificatePem(certificate.get()), keyPem(key.get())};
}

TlsIdentity TestCertificates::selfSigned(const std::vector<std::string>& dnsNames,
                                         const std::vector<std::string>& ipAddresses)
{
    KeyPtr key = newKey();
    std::string commonName = dnsNames.empty() ? "server" : dnsNames[0];
    // A null issuer and the certificate's own key as signer make it self-signed. It is still
    // marked CA:FALSE, as a server certificate.
    CertPtr certificate =
        makeCertificate(commonName, key.get(), nullptr, key.get(), false, altNames(dnsNames, ipAddresses));
    return {certificatePem(certificate.get()), keyPem(key.get())};
}

bool TestCertificates::writeAuthorityDer(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(_authorityDer.data(), 1, _authorityDer.size(), file) == _authorityDer.size();
    // fclose writes out what is still buffered and can fail too. It is called first so that the
    // file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

} // namespace fw::test

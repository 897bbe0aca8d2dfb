// A certificate authority made for one test run, and the server identities
// it signs, all generated in memory with OpenSSL: no key or certificate file
// is kept in the tree. Clients under test trust the authority through its
// DER certificate, never by switching verification off.
#pragma once

#include <string>
#include <vector>

struct ssl_ctx_st;

namespace fw::test {

// A server's certificate and private key, PEM-encoded.
struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A TLS server context serving the identity; the caller frees it with
// SSL_CTX_free. Throws when the identity cannot be loaded.
ssl_ctx_st* newServerTlsContext(const TlsIdentity& identity);

class TestCertificates {
public:
    // Makes the authority (EC P-256, valid from an hour ago for a day).
    TestCertificates();

    // A server certificate signed by the authority for the given DNS names
    // and IP addresses (subject alternative names).
    TlsIdentity issue(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses) const;
    // The usual loopback identity: DNS "localhost" and IP 127.0.0.1.
    TlsIdentity issueForLoopback() const { return issue({"localhost"}, {"127.0.0.1"}); }
    // A certificate that signs itself, trusted by nobody.
    static TlsIdentity selfSigned(const std::vector<std::string>& dnsNames,
                                  const std::vector<std::string>& ipAddresses);

    const std::vector<unsigned char>& authorityDer() const { return _authorityDer; }
    const std::string& authorityPem() const { return _authority.certificatePem; }
    // Writes the authority's DER certificate to path; false when it cannot.
    bool writeAuthorityDer(const std::string& path) const;

private:
    TlsIdentity _authority;
    std::vector<unsigned char> _authorityDer;
};

} // namespace fw::test

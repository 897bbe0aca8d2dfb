// One test authority per test program that the process trusts as part of
// its system store: OpenSSL reads the store's folder from SSL_CERT_DIR, and
// the authority's certificate is put in such a folder under its subject
// hash. Clients that check servers against the system store, verification
// on, then accept the servers this authority signs and nothing more.
// Register the environment once per program (it sets the variable before
// any test, so before any client thread reads it):
//     ::testing::AddGlobalTestEnvironment(new fw::test::SystemTrustedAuthority);
#pragma once

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestCertificates.h"

namespace fw::test {

class SystemTrustedAuthority : public ::testing::Environment {
public:
    static const TestCertificates& authority()
    {
        static TestCertificates certificates;
        return certificates;
    }

    void SetUp() override
    {
        char pattern[] = "/tmp/fw-trust-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _folder = pattern;
        const std::string& pem = authority().authorityPem();
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        ASSERT_NE(certificate, nullptr);
        char name[32];
        std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate));
        X509_free(certificate);
        std::ofstream(_folder + "/" + name) << pem;
        setenv("SSL_CERT_DIR", _folder.c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

private:
    std::string _folder;
};

} // namespace fw::test

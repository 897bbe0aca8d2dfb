// One test authority per test program that the process trusts as its system
// store: OpenSSL takes the store from the file SSL_CERT_FILE names, and for
// the program that file holds this authority alone. Clients that check
// servers against the system store, verification on, then accept the
// servers it signs and nothing else. Including this header registers the
// environment that sets the variable, once per program, before any test (so
// before any client thread reads it).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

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
        std::ofstream(_folder + "/ca.pem") << authority().authorityPem();
        setenv("SSL_CERT_FILE", (_folder + "/ca.pem").c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

private:
    std::string _folder;
};

inline ::testing::Environment* const systemTrustedAuthority =
    ::testing::AddGlobalTestEnvironment(new SystemTrustedAuthority);

} // namespace fw::test

/*
 * Runs the HTTP client against a loopback TLS server under different anchor files and server
 * certificates, and checks which pairs connect. One authority, made on first use and kept for the
 * run, issues certificates, and its own certificate is written as DER into a fresh temporary
 * folder for each test. A case sets the client's CA file, starts a server with its identity and
 * fetches one page, so the setting must be in place before the request is sent.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "HttpTestSupport.h"
#include "TestCertificates.h"

namespace fw::network::test {
namespace {

using fw::test::TestCertificates;
using fw::test::TlsIdentity;

// One authority for the whole run; key generation is the slow part.
const TestCertificates& httpsAuthority()
{
    static TestCertificates certificates;
    return certificates;
}

class HttpsTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        char pattern[] = "/tmp/fw-https-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(httpsAuthority().writeAuthorityDer(folder + "/anchor.der"));
    }
    // The base class waits for the request threads first; removing the folder earlier could take
    // the anchor file away from a request still running.
    void TearDown() override
    {
        HttpClientTest::TearDown();
        client->setSSLCAFileName("");
        std::filesystem::remove_all(folder);
    }

    Outcome fetchFrom(const TlsIdentity& identity)
    {
        // The server is a local, which is enough because fetch returns only after the answer or
        // the time limit.
        LoopbackServer server(identity);
        server.route("/", [](const ServerRequest& request) {
            return ServerResponse::text(200, request.secure ? "secure" : "plain");
        });
        return fetch(server.url("/"));
    }

    std::string folder;
};

TEST_F(HttpsTest, TheConfiguredAuthorityIsTheOnlyTrustAnchor)
{
    struct Case {
        const char* name;
        std::string caFile; // "" for the system's trust store
        TlsIdentity identity;
        bool reached;
    };
    // Only anchor.der exists in the folder, so the case naming anchor.crt can connect only if the
    // client looks for the .der file instead.
    const Case cases[] = {
        {"server signed by the anchor", folder + "/anchor.der", httpsAuthority().issueForLoopback(), true},
        {"the ending is replaced by .der", folder + "/anchor.crt", httpsAuthority().issueForLoopback(), true},
        {"certificate for another host", folder + "/anchor.der", httpsAuthority().issue({"elsewhere.test"}, {}), false},
        {"self-signed server", folder + "/anchor.der", TestCertificates::selfSigned({"localhost"}, {"127.0.0.1"}),
         false},
        {"anchor file missing", folder + "/absent.der", httpsAuthority().issueForLoopback(), false},
        {"system store does not know the test authority", "", httpsAuthority().issueForLoopback(), false},
        {"self-signed server with the system store", "", TestCertificates::selfSigned({"localhost"}, {"127.0.0.1"}),
         false},
    };
    for (const Case& c : cases) {
        client->setSSLCAFileName(c.caFile);
        Outcome outcome = fetchFrom(c.identity);
        EXPECT_EQ(outcome.succeeded, c.reached) << c.name << ": " << outcome.error;
        if (c.reached) {
            EXPECT_EQ(outcome.code, 200) << c.name;
            EXPECT_EQ(outcome.body, "secure") << c.name;
        } else {
            EXPECT_EQ(outcome.code, -1) << c.name;
            EXPECT_NE(outcome.error, "") << c.name;
        }
    }
}

} // namespace
} // namespace fw::network::test

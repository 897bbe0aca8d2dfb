/*
 * Checks that secure sockets accept a server only when its certificate comes from a trusted
 * authority and fits the host, and that several can connect together. Each server gets an identity
 * from the trusted authority or a self-signed one, and recorders collect what the sockets report.
 * A refused server shows up as an error followed by a close.
 */
#include <cstdlib>
#include <fstream>

#include "SystemTrustedAuthority.h"
#include "TestCertificates.h"
#include "WebSocketTestSupport.h"

namespace fw::network::test {
namespace {

using fw::test::TestCertificates;
using fw::test::TlsIdentity;

// Secure sockets check servers against the system's trust store, which for
// this test program holds the test authority alone.
const TestCertificates& trustedAuthority()
{
    return fw::test::SystemTrustedAuthority::authority();
}

TEST(WebSocketSecure, ServersAreVerifiedByCertificateAndHostName)
{
    struct Case {
        const char* name;
        TlsIdentity identity;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"signed by a trusted authority", trustedAuthority().issueForLoopback(), {"open", "text:secret"}},
        {"certificate for another host", trustedAuthority().issue({"elsewhere.test"}, {}), {"error:1", "close"}},
        {"self-signed", TestCertificates::selfSigned({"localhost"}, {"127.0.0.1"}), {"error:1", "close"}},
    };
    for (const Case& c : cases) {
        WebSocketTestServer server(c.identity);
        Recorder recorder;
        auto socket = openSocket(server.url("/echo"), recorder);
        // After a refused handshake this is dropped; after an accepted one its echo is the second
        // event.
        socket->send("secret");
        ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 2; })) << c.name;
        EXPECT_EQ(recorder.events, c.events) << c.name;
    }
}

TEST(WebSocketSecure, SeveralSecureSocketsConnectAtOnce)
{
    WebSocketTestServer server(trustedAuthority().issueForLoopback());
    // Declared before the sockets and so destroyed after them, since the sockets report to these
    // objects.
    Recorder recorders[4];
    std::vector<std::unique_ptr<WebSocket>> sockets;
    // Starts all four connections before any frame is run.
    for (Recorder& recorder : recorders) {
        sockets.push_back(connectSocket(server.url("/echo"), recorder));
    }
    for (Recorder& recorder : recorders) {
        // Waiting for "close" as well lets a failed connection end the wait at once, not at the
        // time limit.
        ASSERT_TRUE(pumpUntil([&] { return recorder.has("open") || recorder.has("close"); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"open"}));
    }
}

} // namespace
} // namespace fw::network::test

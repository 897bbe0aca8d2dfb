/*
 * Checks how a WebSocket client and a server settle on a sub-protocol, by comparing the
 * notifications a recorder hears with an expected list. The first test offers different lists to a
 * server that speaks one protocol; the second answers the handshake with raw bytes that name none.
 * Both run main-thread frames until the awaited notifications are in.
 */
#include "LoopbackServer.h"
#include "WebSocketTestSupport.h"

namespace fw::network::test {
namespace {

TEST(WebSocketProtocols, TheOfferedSubProtocolsAndWhatTheServerSpeaks)
{
    struct Case {
        const char* name;
        const char* serverSpeaks;
        std::vector<std::string> offered; // empty: none given
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"none given: the default is offered", "default-protocol", {}, {"open", "text:ping"}},
        {"the second of two", "superchat", {"chat", "superchat"}, {"open", "text:ping"}},
        {"a server speaking none of them", "other", {"chat"}, {"error:1", "close"}},
    };
    for (const Case& c : cases) {
        WebSocketTestServer server(c.serverSpeaks);
        Recorder recorder;
        // An empty list is passed as a null pointer, which makes the client offer
        // "default-protocol".
        auto socket = openSocket(server.url("/echo"), recorder, c.offered.empty() ? nullptr : &c.offered);
        // In the refused case the socket has already closed, so this message adds no event and the
        // count still ends at two.
        socket->send("ping");
        ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 2; })) << c.name;
        EXPECT_EQ(recorder.events, c.events) << c.name;
    }
}

TEST(WebSocketProtocols, AServerThatNamesNoSubProtocolIsAccepted)
{
    fw::test::LoopbackServer server;
    // The two bytes before "hi" are the frame header: 0x81 marks a final text frame, 0x02 gives
    // its length.
    server.route("/bare", [](const fw::test::ServerRequest& request) {
        fw::test::ServerResponse response;
        // Switches protocols without a Sec-WebSocket-Protocol field, says
        // "hi" in one text frame and hangs up.
        response.raw = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Accept: " +
                       fw::test::webSocketAccept(request.header("Sec-WebSocket-Key")) + "\r\n\r\n\x81\x02hi";
        return response;
    });
    std::string url = server.url("/bare");
    // Swaps the four letters of "http" for "ws" and leaves the rest of the address as it is.
    url.replace(0, 4, "ws");
    Recorder recorder;
    auto socket = connectSocket(url, recorder);
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("close"); }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "text:hi", "close"}));
    EXPECT_EQ(server.requests().at(0).header("Sec-WebSocket-Protocol"), "default-protocol");
}

} // namespace
} // namespace fw::network::test

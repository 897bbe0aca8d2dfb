// Shared by the WebSocket tests: a delegate that writes down what it hears,
// and a loopback server per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HoldingRelay.h"
#include "MainThreadPump.h"
#include "WebSocketTestServer.h"
#include "network/WebSocket.h"

namespace fw::network::test {

using fw::test::HoldingRelay;
using fw::test::WebSocketTestServer;

// Writes down what the socket tells it, one line per notification.
class Recorder : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { events.push_back("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override
    {
        std::string bytes(data.bytes, static_cast<size_t>(data.len));
        events.push_back(std::string(data.isBinary ? "binary:" : "text:") + bytes);
        terminated = terminated && (data.isBinary || data.bytes[data.len] == '\0');
    }
    void onClose(WebSocket*) override { events.push_back("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode& error) override
    {
        events.push_back("error:" + std::to_string(static_cast<int>(error)));
    }

    size_t count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
    bool has(const std::string& event) const { return count(event) > 0; }

    std::vector<std::string> events;
    bool terminated = true;
};

// A socket reporting to the recorder, connecting.
inline std::unique_ptr<WebSocket> connectSocket(const std::string& url, Recorder& recorder,
                                                const std::vector<std::string>* protocols = nullptr)
{
    auto socket = std::make_unique<WebSocket>();
    socket->init(recorder, url, protocols);
    return socket;
}

// The same, once the recorder heard onOpen (or the wait gave up).
inline std::unique_ptr<WebSocket> openSocket(const std::string& url, Recorder& recorder,
                                             const std::vector<std::string>* protocols = nullptr)
{
    auto socket = connectSocket(url, recorder, protocols);
    EXPECT_TRUE(pumpUntil([&] { return recorder.has("open") || recorder.has("close"); })) << url;
    return socket;
}

class WebSocketTest : public ::testing::Test {
protected:
    std::unique_ptr<WebSocket> connect(const std::string& url, Recorder& recorder)
    {
        return connectSocket(url, recorder);
    }
    std::unique_ptr<WebSocket> open(const std::string& url, Recorder& recorder)
    {
        auto socket = openSocket(url, recorder);
        EXPECT_TRUE(recorder.has("open")) << url;
        return socket;
    }

    WebSocketTestServer server;
};

} // namespace fw::network::test

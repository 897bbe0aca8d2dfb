/*
 * Drives real client sockets against a loopback server and checks the notifications, frames and
 * states that result: messages both ways, fragmenting, size limits and the ways a connection can
 * end. Workers talk to the server while notifications wait for a main-thread frame, so the tests
 * choose between pumping frames and waiting without them. Where something must not happen, a test
 * runs a further frame before comparing the whole event list, which gives a stray notification the
 * chance to show.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/core/EventDispatcher.h"
#include "WebSocketTestSupport.h"
#include "base/AutoreleasePool.h"

namespace fw::network::test {
namespace {

using fw::test::ReceivedFrame;
using State = WebSocket::State;

TEST_F(WebSocketTest, TextAndBinaryMessagesGoOutAndComeBack)
{
    Recorder recorder;
    auto socket = connect(server.url("/echo"), recorder);
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("open"); }));
    EXPECT_EQ(socket->getReadyState(), State::OPEN);
    // A socket connects once.
    EXPECT_FALSE(socket->init(recorder, server.url("/echo")));

    socket->send("hello");
    // Zero bytes at the start and in the middle show that the length counts, not a terminator. The
    // expected string below is built with an explicit length of 5 for the same reason.
    const unsigned char bytes[] = {0, 1, 2, 0, 255};
    socket->send(bytes, sizeof bytes);
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 3; }));
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"open", "text:hello", "binary:" + std::string("\0\1\2\0\xff", 5)}));
    // The recorder clears this flag when a text message lacks a zero byte just after its last
    // character; binary messages are exempt.
    EXPECT_TRUE(recorder.terminated);
}

TEST_F(WebSocketTest, LongMessagesLeaveInFragmentsOfAtMost64KiB)
{
    struct Case {
        const char* name;
        bool binary;
        size_t size;
        // The three flags are stored as 0 or 1 beside the size, so one comparison covers a whole
        // frame.
        std::vector<std::vector<size_t>> frames; // first, final, binary, size
    };
    // 70,000 bytes leave as 65,536 + 4,464, and 131,073 as 65,536 + 65,536 + 1. Exactly 65,536
    // still fits one frame, and an empty message is sent as one frame of size 0.
    const Case cases[] = {
        {"70,000-byte text", false, 70000, {{true, false, false, 65536}, {false, true, false, 4464}}},
        {"65,536-byte binary", true, 65536, {{true, true, true, 65536}}},
        {"empty text", false, 0, {{true, true, false, 0}}},
        {"131,073-byte binary",
         true,
         131073,
         {{true, false, true, 65536}, {false, false, true, 65536}, {false, true, true, 1}}},
    };
    Recorder recorder;
    auto socket = open(server.url("/sink"), recorder);
    // Running total of frames over all cases, since the server keeps the earlier ones: 2, 3, 4,
    // then 7.
    size_t expected = 0;
    for (const Case& c : cases) {
        std::string message(c.size, 'm');
        if (c.binary) {
            socket->send(reinterpret_cast<const unsigned char*>(message.data()), static_cast<unsigned>(c.size));
        } else {
            socket->send(message);
        }
        expected += c.frames.size();
        ASSERT_TRUE(server.waitForFrames(expected)) << c.name;
        std::vector<ReceivedFrame> frames = server.frames();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Picks this case's frames from the end of the list; for the last case they start at
            // index 7 - 3 = 4.
            const ReceivedFrame& got = frames[expected - c.frames.size() + i];
            EXPECT_EQ((std::vector<size_t>{got.first, got.final, got.binary, got.size}), c.frames[i])
                << c.name << " frame " << i;
        }
    }
}

TEST_F(WebSocketTest, AFragmentedMessageArrivesOnceAndWhole)
{
    for (const char* path : {"/fragmented-text", "/fragmented-binary"}) {
        Recorder recorder;
        auto socket = open(server.url(path), recorder);
        ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == 2; })) << path;
        // One more frame, so that a second delivery of the same message would be recorded.
        frame();
        bool binary = std::string(path) == "/fragmented-binary";
        EXPECT_EQ(recorder.events,
                  (std::vector<std::string>{"open", std::string(binary ? "binary:" : "text:") + "abcdefghi"}))
            << path;
        EXPECT_TRUE(recorder.terminated);
    }
}

TEST_F(WebSocketTest, MessagesAreDroppedUnlessTheSocketIsOpen)
{
    // The server's handshake answer is held back until the first message
    // has been sent, so the socket is still connecting then.
    HoldingRelay relay(static_cast<uint16_t>(server.port()));
    Recorder recorder;
    auto socket = connect(relay.url("ws", "/echo"), recorder);
    ASSERT_TRUE(relay.waitUntilHolding());
    EXPECT_EQ(socket->getReadyState(), State::CONNECTING);
    socket->send("too early");
    relay.release();
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("open"); }));
    socket->send("in time");
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("text:in time"); }));
    socket->close();
    socket->send("too late");
    // The close notification is queued until a frame runs, so without this the list would lack
    // "close".
    frame();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "text:in time", "close"}));
    // Only "in time" reached the server.
    std::vector<ReceivedFrame> frames = server.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size, std::string("in time").size());
}

TEST_F(WebSocketTest, OnCloseComesOnceHoweverTheConnectionEnds)
{
    {
        // Closed twice by the client.
        Recorder recorder;
        auto socket = open(server.url("/echo"), recorder);
        socket->close();
        socket->close();
        // The state is CLOSED as soon as close() returns, before onClose has been delivered.
        EXPECT_EQ(socket->getReadyState(), State::CLOSED);
        frame();
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
    }
    {
        // Closed by the server, then by the client.
        Recorder recorder;
        auto socket = connect(server.url("/server-close"), recorder);
        ASSERT_TRUE(pumpUntil([&] { return recorder.has("close"); }));
        // The recorder has already heard "close" here, so this call must not add another.
        socket->close();
        frame();
        EXPECT_EQ(recorder.count("close"), 1u);
        EXPECT_EQ(socket->getReadyState(), State::CLOSED);
    }
}

TEST_F(WebSocketTest, AConnectionThatCannotBeMadeReportsAnErrorThenCloses)
{
    // A port nothing listens on: this server's, once it is gone.
    std::string deadUrl;
    {
        WebSocketTestServer gone;
        deadUrl = gone.url("/echo");
    }
    // Four ways to fail: a port without a listener, port 0, a scheme that is not a WebSocket one,
    // and an address with no host. All of them report through the delegate in the same way.
    for (const std::string& url :
         {deadUrl, std::string("ws://127.0.0.1:0/"), std::string("http://127.0.0.1/"), std::string("ws:///no-host")}) {
        Recorder recorder;
        auto socket = connect(url, recorder);
        ASSERT_TRUE(pumpUntil([&] { return recorder.has("close"); })) << url;
        frame();
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error:1", "close"})) << url;
        EXPECT_EQ(socket->getReadyState(), State::CLOSED) << url;
    }
}

TEST_F(WebSocketTest, ADirectorResetClosesEveryLiveSocketOnce)
{
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    Recorder first;
    Recorder second;
    auto a = open(server.url("/echo"), first);
    auto b = open(server.url("/echo"), second);
    Director::getInstance()->restart();
    Director::getInstance()->mainLoop();
    // Runs whatever notifications the restart left queued before the lists are compared.
    frame();
    EXPECT_EQ(first.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"open", "close"}));
    // Both socket objects still exist here, so it is the restart that ended the connections and
    // not their destructors.
    EXPECT_TRUE(server.waitForOpenConnections(0));
    a.reset();
    b.reset();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(WebSocketTest, ADestroyedSocketTellsNothing)
{
    {
        // Its open notification is still queued when it goes.
        Recorder recorder;
        auto socket = connect(server.url("/echo"), recorder);
        // No frame runs while the worker opens the connection and posts onOpen.
        ASSERT_TRUE(waitUntil([&] { return socket->getReadyState() == State::OPEN; }));
        // Destroyed with onOpen still queued; the frames that follow must not deliver it to the
        // recorder.
        socket.reset();
        frame();
        frame();
        EXPECT_TRUE(recorder.events.empty());
    }
    {
        // Open, never closed: the worker ends and the connection goes.
        Recorder recorder;
        auto socket = open(server.url("/echo"), recorder);
        socket.reset();
        // Destruction without close() still has to end the connection on the server's side, yet
        // the recorder hears no "close".
        EXPECT_TRUE(server.waitForOpenConnections(0));
        frame();
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"open"}));
    }
}

TEST_F(WebSocketTest, AMessageTooBigForTheClientEndsTheConnection)
{
    Recorder recorder;
    auto socket = connect(server.url("/oversized"), recorder);
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("close"); }));
    // An oversized message ends in a plain close, with no error event before it.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketTest, AMessagePassingTheLimitInsideAFrameClosesTheConnection)
{
    struct Case {
        const char* name;
        size_t limit;
        std::vector<std::string> events;
    };
    // The message is 1,048,576 bytes long. A limit of 1,048,575 closes the connection, while a
    // limit of exactly that size lets it through.
    const Case cases[] = {
        // The 1 MiB frame reaches the client in parts; the limit is passed
        // while the frame still has bytes to come.
        {"passed inside the frame's first part", 1000, {"open", "close"}},
        {"passed inside a later part", 100000, {"open", "close"}},
        {"limit one byte short", (size_t(1) << 20) - 1, {"open", "close"}},
        {"limit equal to the message", size_t(1) << 20, {"open", "text:" + std::string(size_t(1) << 20, 'x')}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        auto socket = std::make_unique<WebSocket>();
        // Has to come before init(), which starts connecting; connectSocket would call init() at
        // once, so the socket is made by hand here.
        socket->setMaxMessageSize(c.limit);
        EXPECT_EQ(socket->getMaxMessageSize(), c.limit) << c.name;
        socket->init(recorder, server.url("/one-mib-frame"));
        ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() == c.events.size(); })) << c.name;
        EXPECT_EQ(recorder.events, c.events) << c.name;
        if (c.events.back() == "close") {
            EXPECT_EQ(socket->getReadyState(), State::CLOSED) << c.name;
            // Waits for this connection to go before the next case opens its own on the same
            // server.
            EXPECT_TRUE(server.waitForOpenConnections(0)) << c.name;
        }
    }
}

TEST_F(WebSocketTest, TheDefaultMessageLimitIs16MiB)
{
    EXPECT_EQ(WebSocket().getMaxMessageSize(), size_t(16) << 20);
}

} // namespace
} // namespace fw::network::test

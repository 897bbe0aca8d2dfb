// The game server's client against a raw TCP peer on loopback: the frames
// on the wire, the events of a connection's life, and closing it safely.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Compression.h"
#include "LoopbackPeer.h"
#include "LuaScriptTest.h"
#include "SocketListener.h"
#include "SocketManager.h"

namespace {

using studiotest::framed;
using studiotest::LoopbackPeer;

// Counts what /proc/self/fd lists. The total also takes in "." and ".." and the descriptor opendir
// itself holds, the same surplus on each call, so only the difference between two results means
// anything.
int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

class SocketManagerTest : public fw::test::LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        // Taken before create(), so a count back at this value means this test's own manager is
        // gone, even if others were alive already.
        baseline = SocketManager::liveCount();
        manager = SocketManager::create();
    }
    void TearDown() override
    {
        // A test that has destroyed the manager itself leaves the pointer null, so destroy() isn't
        // called twice.
        if (manager) {
            destroyAndWait();
        }
        LuaScriptTest::TearDown();
    }

    // The next queued event as "code:text", "" when none came in time.
    std::string nextEvent()
    {
        // The twenty seconds only bound a failing run. A message with code 0 stands for an empty
        // queue, so the loop sleeps a millisecond and asks again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            SocketMessage entry = manager->getAndRemoveMessageFromReceiveQueue();
            if (entry.code != 0) {
                return std::to_string(entry.code) + ":" + entry.text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return "";
    }
    // The event already queued, or "" (no waiting).
    std::string queuedEvent()
    {
        SocketMessage entry = manager->getAndRemoveMessageFromReceiveQueue();
        return entry.code == 0 ? "" : std::to_string(entry.code) + ":" + entry.text;
    }

    // Connects to the peer and takes the open event.
    void connect(LoopbackPeer& peer)
    {
        // Taking the open event here leaves the queue empty for the test's own checks. A failing
        // ASSERT only returns from this helper, and the calling test carries on.
        ASSERT_TRUE(manager->init("127.0.0.1", peer.port(), ""));
        ASSERT_TRUE(peer.accept());
        ASSERT_EQ(nextEvent(), "1:open");
    }

    // destroy() only starts the ending, so the pointer is dropped at once and frames are pumped
    // until the live count is back at the baseline.
    void destroyAndWait()
    {
        manager->destroy();
        manager = nullptr;
        EXPECT_TRUE(pumpUntil([this] { return SocketManager::liveCount() == baseline; }));
    }

    int baseline = 0;
    SocketManager* manager = nullptr;
};

TEST_F(SocketManagerTest, PutsFramesOnTheWire)
{
    LoopbackPeer peer;
    connect(peer);
    struct Case {
        const char* id; // null: a plain message
        std::string data;
        // Each string is built with an explicit size because it holds zero bytes. The split
        // literal keeps "abc" from being read as further hex digits of the \x00 before it.
        std::string wire;
    };
    // The first four bytes are a little-endian length that counts all that follows, the id
    // included. Id "258" is 0x0102 and goes out as 02 01 00 00, so with "x" the length is 4 + 1 =
    // 5. "abc" is no number and is sent as id 0, while 4294967295 fills all 32 bits.
    const Case cases[] = {
        {nullptr, "", std::string(4, '\0')},
        {nullptr, "abc",
         std::string("\x03\x00\x00\x00"
                     "abc",
                     7)},
        {"258", "x", std::string("\x05\x00\x00\x00\x02\x01\x00\x00x", 9)},
        {"abc", "x", std::string("\x05\x00\x00\x00\x00\x00\x00\x00x", 9)},
        {"4294967295", "", std::string("\x04\x00\x00\x00\xFF\xFF\xFF\xFF", 8)},
    };
    for (const Case& c : cases) {
        if (c.id) {
            manager->addIdMessageToSendQueue(c.id, c.data);
        } else {
            manager->addMessageToSendQueue(c.data);
        }
        // All cases share one connection, so a surplus byte from one case would show up at the
        // front of the next read.
        EXPECT_EQ(peer.read(c.wire.size()), c.wire) << (c.id ? c.id : "") << "/" << c.data;
    }
}

TEST_F(SocketManagerTest, ReportsTheServersFramesInOrder)
{
    LoopbackPeer peer;
    connect(peer);
    // The three frames go out in one send, so the receiver has to split them itself. The empty one
    // must come out as a heartbeat in its place between the two texts.
    ASSERT_TRUE(peer.send(framed("one") + framed("") + framed("two")));
    EXPECT_EQ(nextEvent(), "2:one");
    EXPECT_EQ(nextEvent(), "100:heart beat");
    EXPECT_EQ(nextEvent(), "2:two");
}

TEST_F(SocketManagerTest, InflatesPayloadsOnceUnzipIsOn)
{
    LoopbackPeer peer;
    connect(peer);
    manager->setUnzip(true);
    ASSERT_TRUE(peer.send(framed(studiotest::zlibOf("hello")) + framed(studiotest::gzipOf("world")) + framed("plain")));
    EXPECT_EQ(nextEvent(), "2:hello");
    EXPECT_EQ(nextEvent(), "2:world");
    // "plain" is not compressed data. With inflating on it is reported as a heartbeat, neither as
    // an error nor as its raw text.
    EXPECT_EQ(nextEvent(), "100:heart beat");
}

TEST_F(SocketManagerTest, AnUnresolvableHostFailsAtOnce)
{
    // Names under .invalid never resolve. The failure is known before init returns, so its event
    // is read without waiting.
    EXPECT_FALSE(manager->init("", 1, "no-such-host.invalid"));
    EXPECT_EQ(queuedEvent(), "3:onError code=2");
    EXPECT_EQ(queuedEvent(), "");
}

TEST_F(SocketManagerTest, ARefusedConnectReportsErrorOneWithoutAClose)
{
    uint16_t port;
    {
        // The peer lives only for this scope: it picks a port, and once it is gone nothing should
        // be listening there.
        LoopbackPeer gone;
        port = gone.port();
    }
    // A refused connect still lets init return true; the failure follows as an event. Compare the
    // unresolvable host, where init itself says false.
    EXPECT_TRUE(manager->init("127.0.0.1", port, ""));
    EXPECT_EQ(nextEvent(), "3:onError code=1");
    // init may refuse while the failed attempt is still ending, so it is retried until accepted.
    // Only the accepted call may add an error event, and no close may follow it.
    EXPECT_TRUE(pumpUntil([&] { return manager->init("127.0.0.1", port, ""); }));
    EXPECT_EQ(nextEvent(), "3:onError code=1");
    EXPECT_EQ(queuedEvent(), "");
}

TEST_F(SocketManagerTest, ARefusedReconnectMakesTheNextOpenAReopen)
{
    LoopbackPeer first;
    connect(first);
    first.closeClient();
    EXPECT_EQ(nextEvent(), "4:onClose");
    first.stopListening();

    ASSERT_TRUE(manager->reconnect());
    // A failed reconnect has its own event and error code, 7 and 3, where a failed init reports 3
    // and 1.
    EXPECT_EQ(nextEvent(), "7:onReconnectError code=3");

    LoopbackPeer second;
    // The failed connect may still be ending; init refuses until it has.
    ASSERT_TRUE(pumpUntil([&] { return manager->init("127.0.0.1", second.port(), ""); }));
    ASSERT_TRUE(second.accept());
    // The connection was made by init, not reconnect(), yet it counts as a reopen because the
    // failed reconnect came before it.
    EXPECT_EQ(nextEvent(), "6:reconnectOpen");
    EXPECT_EQ(queuedEvent(), "");
}

TEST_F(SocketManagerTest, InitWhileConnectedIsRefusedSilently)
{
    LoopbackPeer peer;
    connect(peer);
    EXPECT_FALSE(manager->init("127.0.0.1", peer.port(), ""));
    EXPECT_EQ(queuedEvent(), "");
}

TEST_F(SocketManagerTest, APeerCloseDropsWhatWasQueuedAndReportsOneClose)
{
    LoopbackPeer peer;
    connect(peer);
    // None of the three events is taken before the connection ends, so all that arrived by then
    // must be thrown away at the close.
    ASSERT_TRUE(peer.send(framed("a") + framed("b") + framed("c")));
    peer.finishSending();
    // The client closing its end comes after it emptied its queues.
    ASSERT_TRUE(peer.clientClosed());
    EXPECT_EQ(queuedEvent(), "4:onClose");
    EXPECT_EQ(queuedEvent(), "");
}

TEST_F(SocketManagerTest, ABrokenLengthClosesWithAnError)
{
    // Read little-endian, the first is 4294967295, or -1 when signed, and the second is
    // 0x000C7FFD, 819197. Both must be rejected from the header, as only 2000 bytes ever follow.
    const std::string lengths[] = {
        std::string("\xFF\xFF\xFF\xFF", 4),
        std::string("\xFD\x7F\x0C\x00", 4),
    };
    for (const std::string& length : lengths) {
        LoopbackPeer peer;
        ASSERT_TRUE(pumpUntil([&] { return manager->init("127.0.0.1", peer.port(), ""); }));
        ASSERT_TRUE(peer.accept());
        // On the second pass this is again a plain open: a connection closed by a bad length
        // doesn't turn the next one into a reopen.
        ASSERT_EQ(nextEvent(), "1:open");
        ASSERT_TRUE(peer.send(length + std::string(2000, 'z')));
        ASSERT_TRUE(peer.clientClosed());
        EXPECT_EQ(queuedEvent(), "3:onError code=4");
        EXPECT_EQ(queuedEvent(), "4:onClose");
    }
}

TEST_F(SocketManagerTest, WritingToAClosedPeerRaisesNoSignal)
{
    LoopbackPeer peer;
    connect(peer);
    peer.closeClient();
    // Fifty messages of 60000 bytes make 3,000,000 bytes, so writing goes on after the peer has
    // closed. A SIGPIPE from such a write would by default end the whole test process.
    for (int i = 0; i < 50; ++i) {
        manager->addMessageToSendQueue(std::string(60000, 'w'));
    }
    EXPECT_EQ(nextEvent(), "4:onClose");
}

TEST_F(SocketManagerTest, SendsAHeartbeatEveryThirtyFirstTick)
{
    // Set before connecting, so the connection runs with the short tick from its start.
    manager->setHeartbeatTick(std::chrono::milliseconds(1));
    LoopbackPeer peer;
    connect(peer);
    // Eight zero bytes are two empty frames, which shows that the heartbeat repeats.
    EXPECT_EQ(peer.read(8), std::string(8, '\0'));
}

TEST_F(SocketManagerTest, DestroyReturnsAtOnceAndLeavesNoDescriptor)
{
    // Counted before the peer exists, so the peer's descriptors must be closed as well before the
    // comparison at the end.
    const int before = openDescriptors();
    LoopbackPeer peer;
    connect(peer);
    // The receive thread is blocked in a read the peer never answers.
    // Waiting for it happens on the task pool; the manager goes in a later
    // frame.
    manager->destroy();
    manager = nullptr;
    EXPECT_EQ(SocketManager::liveCount(), baseline + 1);
    ASSERT_TRUE(pumpUntil([this] { return SocketManager::liveCount() == baseline; }));
    EXPECT_TRUE(peer.clientClosed());
    peer.closeClient();
    peer.stopListening();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(SocketManagerTest, DestroyGivesUpAConnectThatIsNeverAnswered)
{
    // A listener whose backlog is full drops further connection requests,
    // so the manager's connect waits as for a silent server.
    uint16_t port = 0;
    const int listener = fw::test::listenOnLoopback(port);
    // A second listen call changes the backlog. Linux still lets one connection wait at zero, so
    // four fillers are more than enough.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so a filler's own connect returns at once even when the queue is full. Its
        // result doesn't matter.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    ASSERT_TRUE(manager->init("127.0.0.1", port, ""));
    // The listener and the fillers stay open until the manager is gone, so it is destroy that ends
    // the connect and not a refusal from the other end.
    destroyAndWait();
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
}

} // namespace

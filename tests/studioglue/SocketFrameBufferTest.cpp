// Cutting the server's frames out of the receive ring: whole frames only,
// in order, heartbeats, inflating, and lengths the ring cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Compression.h"
#include "SocketFrameBuffer.h"
#include "SocketManager.h"

namespace {

using studiotest::framed;
using Result = SocketFrameBuffer::Result;

// Every frame the bytes yield, fed in pieces of `piece` bytes, as text:
// "d:<payload>", "h", "bad", "large"; extraction stops at a broken stream.
std::vector<std::string> framesOf(const std::string& bytes, size_t piece, bool unzip = false)
{
    SocketFrameBuffer ring;
    ring.setUnzip(unzip);
    std::vector<std::string> out;
    std::string payload;
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(piece, bytes.size() - at);
        const size_t taken = ring.append(bytes.data() + at, n);
        at += taken;
        for (;;) {
            const Result r = ring.extract(payload);
            if (r == Result::None) {
                break;
            }
            if (r == Result::BadLength || r == Result::TooLarge) {
                out.push_back(r == Result::BadLength ? "bad" : "large");
                return out;
            }
            out.push_back(r == Result::Data ? "d:" + payload : "h");
        }
        if (taken == 0) {
            out.push_back("stuck");
            return out;
        }
    }
    return out;
}

TEST(SocketFrameBuffer, CutsWholeFramesOnlyAndInOrder)
{
    const std::string stream = framed("abc") + framed("") + framed("de") + framed(std::string(1500, 'x'));
    const std::vector<std::string> expected = {"d:abc", "h", "d:de", "d:" + std::string(1500, 'x')};
    // One byte at a time splits every length field; 1,024 puts several
    // frames in one read.
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(1024), stream.size()}) {
        EXPECT_EQ(framesOf(stream, piece), expected) << "pieces of " << piece;
    }
}

TEST(SocketFrameBuffer, AHeartbeatConsumesExactlyItsFourBytes)
{
    SocketFrameBuffer ring;
    const std::string bytes = framed("") + "\x02";
    ring.append(bytes.data(), bytes.size());
    std::string payload;
    EXPECT_EQ(ring.extract(payload), Result::Heartbeat);
    EXPECT_EQ(ring.unread(), 1u);
    EXPECT_EQ(ring.extract(payload), Result::None);
}

TEST(SocketFrameBuffer, RefusesLengthsTheRingCannotHold)
{
    struct Case {
        std::string length;
        const char* first;
    };
    const Case cases[] = {
        {std::string("\xFF\xFF\xFF\xFF", 4), "bad"},  // -1
        {std::string("\x00\x00\x00\x80", 4), "bad"},  // the top bit
        {std::string("\xFD\x7F\x0C\x00", 4), "bad"},  // 819,197
        {std::string("\xFC\x7F\x0C\x00", 4), "full"}, // 819,196: the largest that fits
    };
    for (const Case& c : cases) {
        const std::string stream = c.length + std::string(SocketFrameBuffer::kMaxPayload, 'y') + framed("next");
        const std::vector<std::string> got = framesOf(stream, 1024);
        if (std::string(c.first) == "full") {
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[0].size(), 2u + SocketFrameBuffer::kMaxPayload);
            EXPECT_EQ(got[1], "d:next");
        } else {
            EXPECT_EQ(got, std::vector<std::string>{"bad"});
        }
    }
}

TEST(SocketFrameBuffer, WrapsAroundTheRingWithoutLosingBytes)
{
    // Frames of odd sizes march the head round the ring several times.
    std::string stream;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        std::string payload(100000 + i * 7, static_cast<char>('a' + i % 26));
        payload[0] = static_cast<char>('0' + i % 10);
        stream += framed(payload);
        expected.push_back("d:" + payload);
    }
    EXPECT_EQ(framesOf(stream, 1024), expected);
}

TEST(SocketFrameBuffer, InflatesZlibAndGzipPayloadsWhenAsked)
{
    using studiotest::gzipOf;
    using studiotest::zlibOf;
    const std::string big(300000, 'q');
    struct Case {
        std::string payload;
        std::string expected;
    };
    const Case cases[] = {
        {zlibOf("hello"), "d:hello"},
        {gzipOf("world"), "d:world"},
        {zlibOf(big), "d:" + big}, // past the first 256 KiB buffer
        {"not compressed", "h"},   // does not inflate: a heartbeat
        {zlibOf("hello").substr(0, 6), "h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framesOf(framed(c.payload), 1024, true), std::vector<std::string>{c.expected});
    }
    // Unzip off: the compressed bytes come as they are.
    EXPECT_EQ(framesOf(framed(zlibOf("hello")), 1024, false), std::vector<std::string>{"d:" + zlibOf("hello")});
}

TEST(SocketFrameBuffer, RefusesAPayloadThatInflatesPastTheCap)
{
    const std::string bomb = studiotest::zlibOf(std::string(SocketFrameBuffer::kMaxInflatedPayload + 1, '\0'));
    ASSERT_LE(bomb.size(), static_cast<size_t>(SocketFrameBuffer::kMaxPayload));
    EXPECT_EQ(framesOf(framed(bomb), 1024, true), std::vector<std::string>{"large"});
}

TEST(HeartbeatCounter, IsDueAfterEvery31stSleep)
{
    // The thread sleeps once before counting, then counts after each sleep.
    HeartbeatCounter counter;
    std::vector<int> due;
    for (int sleep = 2; sleep <= 100; ++sleep) {
        if (counter.afterSleep()) {
            due.push_back(sleep - 1);
        }
    }
    EXPECT_EQ(due, (std::vector<int>{31, 62, 93}));
}

} // namespace

/*
 * Checks the text that fw::log hands to its two outputs: a sink that takes a pointer with a
 * length, and a forwarder that takes a plain C string. The fixture empties two global vectors and
 * installs capture functions that append to them, then removes both functions after each test. The
 * tests read the vectors without the lock, which works because every logging thread has been
 * joined by then.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/fwLog.h"

namespace {
// Guards both vectors, since the threaded test enters the capture functions from several threads
// at once.
std::mutex g_mutex;
std::vector<std::string> g_lines;
std::vector<std::string> g_forwarded;

void captureSink(const char* line, size_t length)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.emplace_back(line, length);
}

void captureForward(const char* line)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_forwarded.emplace_back(line);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        g_forwarded.clear();
        fw::setLogSink(captureSink);
        fw::setLogForwarder(captureForward);
    }
    void TearDown() override
    {
        fw::setLogSink(nullptr);
        fw::setLogForwarder(nullptr);
    }
};
} // namespace

TEST_F(LogTest, FormatsAndAppendsALineFeed)
{
    fw::log("%s has %d items", "bag", 3);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "bag has 3 items\n");
    ASSERT_EQ(g_forwarded.size(), 1u);
    EXPECT_EQ(g_forwarded[0], "bag has 3 items\n");
}

TEST_F(LogTest, LongMessagesAreCutAt16380Characters)
{
    std::string big(20000, 'x');
    fw::log("%s", big.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    // The line feed comes on top of the limit: 16380 characters are kept and the line is 16381
    // long.
    EXPECT_EQ(g_lines[0], std::string(16380, 'x') + "\n");
    EXPECT_EQ(g_forwarded[0].size(), 16381u);
}

TEST_F(LogTest, ATrailingLineFeedComesOutDoubled)
{
    fw::log("done\n");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "done\n\n");
}

TEST_F(LogTest, AnEncodingErrorDropsTheMessageInsteadOfLooping)
{
    // A wide string that cannot be converted in the "C" locale makes
    // vsnprintf fail with EILSEQ at every buffer size.
    const wchar_t bad[] = {0xD800, 0};
    fw::log("%ls", bad);
    fw::log("after");
    // Getting this far shows that the failing call returned.
    ASSERT_FALSE(g_lines.empty());
    EXPECT_EQ(g_lines.back(), "after\n");
}

TEST_F(LogTest, IsSafeFromManyThreads)
{
    constexpr int kThreads = 8, kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                fw::log("thread %d line %d", t, i);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // 8 threads with 200 lines each must give 1600 entries, so one lost line shows.
    EXPECT_EQ(g_lines.size(), static_cast<size_t>(kThreads * kPerThread));
    for (const auto& line : g_lines) {
        ASSERT_EQ(line.back(), '\n');
    }
}

// The crash-report client's stand-in: one start per process, the service's
// limits on what it keeps, and log levels outside 0 to 4 kept as none.
#include <gtest/gtest.h>

#include <string>

#include "plat/CrashReportAgent.h"

namespace {

using plat::CrashReportAgent;

// The agent is used through static calls, so its state is shared by the whole process. The reset
// before and after each test keeps one test's start, records and user values out of the next.
class CrashReportAgentTest : public ::testing::Test {
protected:
    void SetUp() override { CrashReportAgent::reset(); }
    void TearDown() override { CrashReportAgent::reset(); }
};

TEST_F(CrashReportAgentTest, TheFirstStartHolds)
{
    // Logged before any start, so it must not be kept; the empty log at the end checks this.
    CrashReportAgent::log(CrashReportAgent::kLevelError, "early", "before the start");
    CrashReportAgent::start("123456789", false);
    // Each argument differs from the first start's, so a second start that took effect would show
    // in the id, the debug mode or the level.
    CrashReportAgent::start("987654321", true, CrashReportAgent::kLevelVerbose);
    EXPECT_TRUE(CrashReportAgent::isStarted());
    EXPECT_EQ(CrashReportAgent::appId(), "123456789");
    EXPECT_FALSE(CrashReportAgent::isDebugMode());
    EXPECT_EQ(CrashReportAgent::logLevel(), CrashReportAgent::kDefaultLogLevel);
    EXPECT_TRUE(CrashReportAgent::logLines().empty());
}

TEST_F(CrashReportAgentTest, RecordsKeepTheLatestAndUserValuesStopAtTheLimit)
{
    CrashReportAgent::start("123456789", false);
    // Five more than the limit: errors 0 to 4 drop out and "error 5" becomes the oldest kept.
    for (size_t i = 0; i < CrashReportAgent::kMaxRecords + 5; ++i) {
        CrashReportAgent::reportScriptError("error " + std::to_string(i), "traceback");
        // The levels cycle from -1 to 5, one step outside the valid range at each end.
        CrashReportAgent::log(static_cast<int>(i % 7) - 1, "tag", std::to_string(i));
    }
    const auto errors = CrashReportAgent::scriptErrors();
    ASSERT_EQ(errors.size(), CrashReportAgent::kMaxRecords);
    EXPECT_EQ(errors.front().message, "error 5");
    EXPECT_EQ(errors.back().message, "error " + std::to_string(CrashReportAgent::kMaxRecords + 4));
    const auto lines = CrashReportAgent::logLines();
    ASSERT_EQ(lines.size(), CrashReportAgent::kMaxRecords);
    for (const auto& line : lines) {
        // The text is the loop's index, so the level passed in can be worked out again: "12" gives
        // 4, which is kept, and "13" gives 5, which is kept as none.
        const int level = std::stoi(line.text) % 7 - 1;
        if (level >= 0 && level <= 4) {
            EXPECT_EQ(line.level, level) << line.text;
        } else {
            EXPECT_FALSE(line.level.has_value()) << line.text;
        }
    }

    for (size_t i = 0; i < CrashReportAgent::kMaxUserValues; ++i) {
        EXPECT_TRUE(CrashReportAgent::setUserValue("key" + std::to_string(i), "v"));
    }
    EXPECT_FALSE(CrashReportAgent::setUserValue("one too many", "v"));
    // At the limit a key already present can still be replaced, since that adds no entry.
    EXPECT_TRUE(CrashReportAgent::setUserValue("key0", "replaced"));
    // Removing a key frees one place, so the key refused above now fits.
    CrashReportAgent::removeUserValue("key1");
    EXPECT_TRUE(CrashReportAgent::setUserValue("one too many", "v"));
    EXPECT_EQ(CrashReportAgent::userValues().at("key0"), "replaced");
    EXPECT_EQ(CrashReportAgent::userValues().size(), CrashReportAgent::kMaxUserValues);
}

} // namespace

// The outside clients' stand-in: calls are kept in order, bounded, heard as
// they are made, and forgotten on reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/OutsideClients.h"

namespace {

using plat::OutsideCall;
using plat::OutsideClient;
using plat::OutsideClients;

class OutsideClientsTest : public ::testing::Test {
protected:
    // The records are static and would carry over from one test to the next, which would upset the
    // exact counts checked below.
    void SetUp() override { OutsideClients::reset(); }
    void TearDown() override { OutsideClients::reset(); }
};

TEST_F(OutsideClientsTest, CallsAreKeptInOrderPerClientAndHeard)
{
    std::vector<std::string> heard;
    OutsideClients::setObserver([&](const OutsideCall& call) { heard.push_back(call.call + " " + call.name); });
    OutsideClients::record(OutsideClient::Attribution, "trackEvent", "purchase", plat::Value::dict({{"a", 1}}));
    OutsideClients::record(OutsideClient::SocialNetwork, "activateApp");
    OutsideClients::record(OutsideClient::Attribution, "trackAppLaunch");
    // A call recorded without a name still gets the separating space, hence the trailing blanks.
    EXPECT_EQ(heard, (std::vector<std::string>{"trackEvent purchase", "activateApp ", "trackAppLaunch "}));
    const auto attribution = OutsideClients::calls(OutsideClient::Attribution);
    // The size is asserted, not merely expected, because the lines below index into the vector.
    // The social network's call, made between these two, is filtered out.
    ASSERT_EQ(attribution.size(), 2u);
    EXPECT_EQ(attribution[0].values, plat::Value::dict({{"a", 1}}));
    EXPECT_EQ(attribution[1].call, "trackAppLaunch");
    EXPECT_EQ(OutsideClients::calls().size(), 3u);
}

TEST_F(OutsideClientsTest, OnlyTheLatestRecordsAreKeptAndResetForgetsEverything)
{
    // Five records too many push out the five oldest, "0" to "4", so the front is "5" and the back
    // is the last one made, kMaxRecords + 4.
    for (size_t i = 0; i < OutsideClients::kMaxRecords + 5; ++i) {
        OutsideClients::record(OutsideClient::AppAnalytics, "logEvent", std::to_string(i));
    }
    const auto calls = OutsideClients::calls();
    ASSERT_EQ(calls.size(), OutsideClients::kMaxRecords);
    EXPECT_EQ(calls.front().name, "5");
    EXPECT_EQ(calls.back().name, std::to_string(OutsideClients::kMaxRecords + 4));

    // The flag is moved off its reset value first; otherwise the last check would hold even if
    // reset() left it alone.
    OutsideClients::setReviewAvailable(false);
    OutsideClients::reset();
    EXPECT_TRUE(OutsideClients::calls().empty());
    EXPECT_TRUE(OutsideClients::reviewAvailable());
}

} // namespace

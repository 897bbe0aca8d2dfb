// The publisher a person runs (loopback-publisher): an order needs a player
// it signed in, and a publisher started again on the same port keeps the
// address the game was given.
#include <stdexcept>
#include <string>

#include "Foundation/BQUserInfoCenter.h"
#include "LoopbackRecords.h"
#include "SessionFixture.h"

using cv::BQRequest;
using cv::BQUserInfoCenter;
using cv::Value;

namespace {

class LoopbackPublisherTest : public cvtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        cvtest::serveLoopbackRecords(*publisher);
    }

    // The "code" of the publisher's answer to an order for an item.
    std::string order()
    {
        const Outcome outcome = send(BQRequest::getPayOrderWithPayTypeAndPid("", "gem1"));
        const std::string* code = outcome.reply ? outcome.reply->findString("code") : nullptr;
        return code ? *code : "(no reply)";
    }
};

TEST_F(LoopbackPublisherTest, AnOrderNeedsAPlayerThePublisherSignedIn)
{
    // A session it never gave out, then none at all: "2011", the session is
    // not valid, which makes the SDK ask for a new sign-in.
    EXPECT_EQ(order(), "2011");
    BQUserInfoCenter::cleanCurrentUserInfo();
    EXPECT_EQ(order(), "2011");

    // A guest sign-in, then the order.
    const Outcome guest = send(BQRequest::tourLoginRequest());
    ASSERT_TRUE(guest.reply);
    ASSERT_EQ(*guest.reply->findString("code"), "1000");
    BQUserInfoCenter::setCurrentUserInfo(*guest.reply);
    EXPECT_EQ(order(), "1000");

    // Another account's token with this session is not this player.
    Value forged = *guest.reply;
    forged.set("token", "T-someone-else");
    BQUserInfoCenter::setCurrentUserInfo(forged);
    EXPECT_EQ(order(), "2011");
}

TEST_F(LoopbackPublisherTest, APublisherStartedAgainOnItsPortKeepsItsAddress)
{
    const std::string port = publisher->base().substr(publisher->base().rfind(':') + 1);
    const uint16_t number = static_cast<uint16_t>(std::stoi(port));
    // The port is taken while the first one serves.
    try {
        cvtest::FakePublisher second(number);
        ADD_FAILURE() << "a second publisher served on the same port";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("cannot listen on 127.0.0.1:" + port), std::string::npos)
            << failure.what();
    }
    publisher.reset();
    publisher = std::make_unique<cvtest::FakePublisher>(number);
    EXPECT_EQ(publisher->base(), "https://127.0.0.1:" + port);
    cvtest::serveLoopbackRecords(*publisher);
    // The SDK reaches the new one through the same host file and the new
    // authority the publisher wrote in place of the old one.
    const Outcome guest = send(BQRequest::tourLoginRequest());
    ASSERT_TRUE(guest.reply);
    EXPECT_EQ(*guest.reply->findString("code"), "1000");
}

} // namespace

// The game's facade joined to the publisher's SDK: sign-in results and
// errors come back as values, the SDK's forced sign-out reaches the game's
// delegate, and the application events reach the SDK.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/BQParameters.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Manager/BQRealManager.h"
#include "Manager/CorvanelManager.h"
#include "Network/BQURLSession.h"
#include "SandboxRoot.h"
#include "Share/CVFacebookShare.h"
#include "plat/MainLoop.h"
#include "plat/NotificationCenter.h"
#include "plat/OutsideClients.h"
#include "plat/SocialDialogs.h"
#include "sdk/CorvanelFacade.h"

namespace {

class Game : public PublisherFacadeDelegate {
public:
    void corvanelNeedRelogin() override { ++relogins; }
    int relogins = 0;
};

// The fixture joins a real CorvanelFacade to the SDK's singletons. These outlive a single test, so
// whatever a test changes in them has to be undone in TearDown.
class CorvanelFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The facade is registered by plain pointer while the fixture keeps ownership, so it must
        // be unregistered before it is destroyed.
        PublisherFacade::setInstance(facade.get());
        // The SDK's activity log is not what these tests watch.
        cv::BQLogHandle::setActivitySink([](const cv::BQLogMessage&) {});
    }
    void TearDown() override
    {
        // The order matters: the registration is cleared while the facade still exists, and the
        // facade goes before the SDK managers it is joined to.
        cv::BQLogHandle::reset();
        PublisherFacade::setInstance(nullptr);
        facade.reset();
        cv::CorvanelManager::destroyInstance();
        cv::BQRealManager::destroyInstance();
        plat::OutsideClients::reset();
    }

    fwtest::SandboxRoot sandbox;
    std::unique_ptr<CorvanelFacade> facade = std::make_unique<CorvanelFacade>();
};

TEST_F(CorvanelFacadeTest, SignInResultsAndErrorsComeBackAsValues)
{
    // The window maker below stores the SDK's result callback here in place of showing a form. The
    // test can then play the user and finish the sign-in with a result or an error.
    cv::BQRealManager::ResultBlock block;
    cv::BQRealManager::WindowMakers makers;
    // The maker captures the local block by reference, so it may be called only while this test
    // body runs. TearDown destroys the manager that holds it.
    makers.login = [&](bool, cv::BQRealManager::ResultBlock b) {
        block = std::move(b);
        return cv::BQRealManager::Window{std::make_shared<plat::ui::View>(), nullptr};
    };
    cv::BQRealManager::shareInstance().setWindowMakers(makers);

    struct Heard {
        plat::Value result;
        plat::Value error;
        int calls = 0;
    };
    for (bool fails : {false, true}) {
        Heard heard;
        PublisherFacade::shareInstance()->corvanelLoginWithSuperView(
            nullptr, [&](const plat::Value& result, const plat::Value& error) {
                // The new value is built completely from the old count before it is assigned, so
                // the count survives the overwrite and a second callback would show as 2.
                heard = Heard{result, error, heard.calls + 1};
            });
        ASSERT_TRUE(block);
        const plat::Value record = plat::Value::dict({{"sessionid", "s"}, {"token", "t"}, {"userid", "u"}});
        const plat::Error error{"no such account", 1001, plat::Value()};
        if (fails) {
            block(nullptr, &error);
        } else {
            block(&record, nullptr);
        }
        EXPECT_EQ(heard.calls, 1);
        // Exactly one side is filled. Success gives the record and a null error; failure gives a
        // null result and a dictionary in which the error's first text appears as the domain, next
        // to the code 1001 and the description.
        EXPECT_EQ(heard.result, fails ? plat::Value() : record);
        EXPECT_EQ(heard.error, fails ? plat::Value::dict({{"domain", "no such account"},
                                                          {"code", 1001},
                                                          {"NSLocalizedDescription", error.localizedDescription()}})
                                     : plat::Value());
        // Emptying the callback makes the ASSERT in the next pass prove that a new window was
        // opened, and not that the old callback is still there.
        block = nullptr;
    }
}

// The same notification is posted twice. Without a delegate the user record stays; with one, the
// record is removed and the game is told once, so the first post was not kept for later delivery.
TEST_F(CorvanelFacadeTest, TheForcedSignOutReachesTheGameAfterTheRecordIsGone)
{
    Game game;
    cv::BQUserInfoCenter::setCurrentUserInfo(plat::Value::dict({{"sessionid", "s"}, {"showname", "n"}}));
    plat::NotificationCenter::defaultCenter().post(cv::BQURLSession::kLogoutNotification);
    EXPECT_TRUE(cv::BQUserInfoCenter::getCurrentUserInfo().has_value());

    PublisherFacade::shareInstance()->setDelegate(&game);
    plat::NotificationCenter::defaultCenter().post(cv::BQURLSession::kLogoutNotification);
    EXPECT_EQ(game.relogins, 1);
    EXPECT_FALSE(cv::BQUserInfoCenter::getCurrentUserInfo().has_value());
}

TEST_F(CorvanelFacadeTest, ApplicationEventsReachTheSdk)
{
    PublisherFacade* door = PublisherFacade::shareInstance();
    EXPECT_TRUE(door->handleOpenURL("fb1://authorize"));
    EXPECT_TRUE(door->openURLWithOptions("fb1://authorize", plat::Value::dict({})));
    EXPECT_TRUE(door->openURLFromSourceApplication("fb1://authorize", "com.example", plat::Value()));
    // All three calls above are answered with true, yet only two of them arrive at the social
    // network's client.
    EXPECT_EQ(plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork).size(), 2u);
    door->didRegisterForRemoteNotificationsWithDeviceToken({0xab, 0x01});
    // Each byte of the token becomes two lower-case hex digits, so 0xab and 0x01 give "ab01" with
    // the leading zero kept.
    EXPECT_EQ(cv::BQParameters::getDeviceToken(), std::optional<std::string>("ab01"));
}

TEST_F(CorvanelFacadeTest, EventsAndSharesReachTheSdk)
{
    PublisherFacade* door = PublisherFacade::shareInstance();
    door->corvanelLogEventWithName("af_level_achieved", plat::Value::dict({{"af_key", "12"}}));
    const std::vector<plat::OutsideCall> tracked = plat::OutsideClients::calls(plat::OutsideClient::Attribution);
    ASSERT_EQ(tracked.size(), 1u);
    // The value under af_key is joined to the event's name with an underscore: "af_level_achieved"
    // and "12" become one tracked name.
    EXPECT_EQ(tracked[0].name, "af_level_achieved_12");

    const struct {
        plat::SocialDialogOutcome outcome;
        bool shared;
    } cases[] = {
        {plat::SocialDialogOutcome::completed(), true},
        {plat::SocialDialogOutcome::cancelled(), false},
    };
    for (const auto& c : cases) {
        // The dialog is static state shared by the cases, so it is reset before the next outcome
        // is scripted.
        plat::SocialDialog::reset();
        plat::SocialDialog::scriptOutcome(c.outcome);
        std::vector<bool> heard;
        door->corvanelFacebookShareLink("https://game.invalid/", [&](bool shared) { heard.push_back(shared); });
        // The answer comes through the main loop, which is turned until it arrives or 20 seconds
        // pass. Gathering answers in a vector tells no answer apart from a false one.
        plat::MainLoop::runUntil([&] { return !heard.empty(); }, 20.0);
        EXPECT_EQ(heard, std::vector<bool>{c.shared});
    }
    plat::SocialDialog::reset();
    // TearDown does not destroy the share singleton, so the one test that uses it does so here.
    cv::CVFacebookShare::destroyInstance();
}

} // namespace

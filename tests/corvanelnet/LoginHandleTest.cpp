// The sign-in exchanges against the publisher on loopback: what each one
// sends and in which order, what it keeps as the current record and in the
// saved accounts, what it records, and what its owner hears (once).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Login/BQLoginHandle.h"
#include "LoginFixture.h"
#include "Manager/BQRealManager.h"

using cv::BQLoginHandle;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Runs the sign-in and server-check exchanges of a handle against scripted replies. It compares
// what was sent, by path and field, with what came of it: the results the owner hears, the current
// record, the saved accounts, the activities and the login events. The fixture makes a handle
// whose callback appends to results, so a missing or repeated answer shows in its size. Replies
// are scripted before an exchange starts, and the main loop is then pumped until the awaited
// effect appears. Tests that drop the handle to study its lifetime must put a new one in place,
// because the tear-down calls it.
class LoginHandleTest : public cvtest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        handle = BQLoginHandle::create();
        handle->setHandleCallback(into(results));
    }

    void TearDown() override
    {
        // Cancelled and released before the base tear-down, which pumps the main loop: a reply
        // still under way could otherwise be delivered into results during that time.
        handle->cancelHandle();
        handle.reset();
        LoginTest::TearDown();
    }

    // Returns as soon as results holds anything, so a test that signs in more than once has to
    // clear results first or it would go on with the old answer.
    bool waitForResult()
    {
        return waitFor([&] { return !results.empty(); });
    }

    // Saved accounts by showname.
    static std::vector<std::string> savedNames()
    {
        std::vector<std::string> names;
        // No stored list gives the same empty vector as a list without entries.
        if (auto list = BQUserInfoCenter::getUserListInfo()) {
            for (const Value& entry : list->arrayItems()) {
                names.push_back(describe(entry.findString("showname")));
            }
        }
        return names;
    }

    // Turns a missing name into readable text, so a failed comparison shows it and no null pointer
    // is followed.
    static std::string describe(const std::string* text) { return text ? *text : "(none)"; }

    // success() adds code "1000" and message "ok" to these entries, as the publisher's reply has
    // them; the stored record must not keep either.
    const Value member = success(
        {{"sessionid", "S1"}, {"token", "T1"}, {"userid", "u1"}, {"showname", "amy@mail.com"}, {"currentType", "3"}});
    // The test's share of the handle. Resetting it stands for the owner letting go, while a
    // running exchange may hold a share of its own.
    std::shared_ptr<BQLoginHandle> handle;
    std::vector<Result> results;
};

TEST_F(LoginHandleTest, MemberSignInReplacesTheRecordThenAssignsTheServer)
{
    publisher->scriptJson(login, member);
    publisher->scriptJson(assign, success({{"data", Value::dict({{"servercode", "s7"}, {"servername", "Seven"}})}}));
    // The password contains the separators of a form body. Sent unescaped, "p&w=1" would arrive as
    // password "p" and a second field "w" with the value "1".
    handle->memberLoginWithAccountAndPassword(std::string("amy@mail.com"), std::string("p&w=1"));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(waitFor([&] { return publisher->calls().size() == 2; }));

    EXPECT_EQ(paths(), (std::vector<std::string>{login, assign}));
    const auto calls = publisher->calls();
    EXPECT_EQ(calls[0].field("username"), "amy@mail.com");
    EXPECT_EQ(calls[0].field("password"), "p&w=1"); // one intact field
    // The assignment already speaks for the new session.
    EXPECT_EQ(calls[1].field("sessionid"), "S1");
    EXPECT_EQ(calls[1].field("token"), "T1");

    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].info);
    const Value& record = *results[0].info;
    EXPECT_EQ(record.find("code"), nullptr);
    EXPECT_EQ(record.find("message"), nullptr);
    EXPECT_EQ(*record.findString("sessionid"), "S1");
    // The data of the assignment reply is put into the record under this key.
    EXPECT_EQ(*record.find("BrisqaServerInfo")->findString("servercode"), "s7");
    EXPECT_EQ(current(), record);
    // The new account goes to the end of the saved list.
    EXPECT_EQ(savedNames().back(), "amy@mail.com");
    // Two calls were made but one activity is recorded for the whole sign-in. The guest, social
    // and automatic sign-ins below record "2", "3" and "5" in its place.
    EXPECT_EQ(activities, std::vector<std::string>{"4"});
    EXPECT_EQ(loginEvents(), std::vector<std::string>{"corvanel"});
}

TEST_F(LoginHandleTest, WithoutServerTheSignInEndsWithTheStoredRecord)
{
    // With this setting the assignment is skipped, so the guest call is the only one and nothing
    // is scripted for a second.
    configure(Value::dict({{"WithoutServer", true}}));
    publisher->scriptJson(guest, success({{"sessionid", "G1"}, {"showname", "guest9"}, {"currentType", "2"}}));
    handle->guestLogin();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(paths(), std::vector<std::string>{guest});
    ASSERT_TRUE(results[0].info);
    EXPECT_EQ(results[0].info->find("code"), nullptr);
    EXPECT_EQ(*results[0].info->findString("sessionid"), "G1");
    EXPECT_EQ(current(), results[0].info);
    EXPECT_EQ(activities, std::vector<std::string>{"2"});
    EXPECT_EQ(loginEvents(), std::vector<std::string>{"visitor"});
}

TEST_F(LoginHandleTest, AFailedAssignmentIsARefusalAndForgetsTheRecord)
{
    struct Case {
        const char* name;
        PublisherReply reply;
        std::string message; // of the refusal; empty for a transport failure
    };
    // The shown number is "402" followed by the reply's code. A success without usable server data
    // fills the "wrong %@" text with 4021000, while a refusal with code 2003 keeps the server's
    // message and adds 4022003.
    const std::vector<Case> cases = {
        {"success naming no server", PublisherReply::json(success({{"data", "none"}})), "wrong 4021000"},
        {"refused", PublisherReply::json(Value::dict({{"code", "2003"}, {"message", "no"}})), "no\n(error:4022003)"},
        {"connection lost", PublisherReply::hangUp(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // The sign-in itself succeeds in every case, so the failure comes from the assignment
        // alone.
        publisher->scriptJson(login, member);
        publisher->script(assign, c.reply);
        if (c.message.empty()) {
            // A lost connection is tried once more without telling the owner. With one hang-up
            // scripted, the second try would meet an ordinary refusal and no transport error would
            // be heard.
            publisher->script(assign, PublisherReply::hangUp()); // the silent second try
        }
        handle->memberLoginWithAccountAndPassword(std::string("amy@mail.com"), std::string("pw"));
        ASSERT_TRUE(waitForResult());
        ASSERT_EQ(results.size(), 1u);
        // A refusal reaches the owner as an info dictionary with its message, a lost connection as
        // an error.
        if (c.message.empty()) {
            EXPECT_TRUE(results[0].error);
        } else {
            ASSERT_TRUE(results[0].info);
            EXPECT_EQ(*results[0].info->findString("message"), c.message);
        }
        EXPECT_EQ(current(), std::nullopt);
        // Not cleared between the rounds, so it shows that none of the failed sign-ins recorded an
        // activity.
        EXPECT_TRUE(activities.empty());
    }
}

TEST_F(LoginHandleTest, ARefusedMemberSignInKeepsTheEarlierRecord)
{
    const auto before = current();
    publisher->scriptJson(login, Value::dict({{"code", "2004"}, {"message", "wrong password"}}));
    handle->memberLoginWithAccountAndPassword(std::string("amy@mail.com"), std::string("pw"));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(results[0].info);
    EXPECT_EQ(*results[0].info->findString("code"), "2004");
    EXPECT_EQ(paths(), std::vector<std::string>{login});
    // A refusal at this first step leaves the old record alone, unlike a failed assignment, which
    // ends with no record.
    EXPECT_EQ(current(), before);
}

TEST_F(LoginHandleTest, AutomaticSignInWithoutASessionSendsNothingAndNeverAnswers)
{
    // The automatic sign-in takes its session from the current record, so without one it has
    // nothing to send.
    BQUserInfoCenter::cleanCurrentUserInfo();
    handle->freeLogin();
    // An answer that must not come cannot be waited for; one turn of the loop gives wrongly queued
    // work the chance to show.
    plat::MainLoop::runOnce();
    EXPECT_TRUE(publisher->calls().empty());
    EXPECT_TRUE(results.empty());
}

TEST_F(LoginHandleTest, AutomaticSignInMergesTheReplyOrForgetsTheRecord)
{
    // The reply brings a new token and no name. The merge has to replace the one and keep the
    // other from the stored record.
    publisher->scriptJson(automatic, success({{"token", "T2"}}));
    handle->freeLogin();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(publisher->calls()[0].field("sessionid"), kSession);
    ASSERT_TRUE(results[0].info);
    EXPECT_EQ(*results[0].info->findString("token"), "T2");
    EXPECT_EQ(*results[0].info->findString("showname"), kShowName); // kept from the stored record
    EXPECT_EQ(activities, std::vector<std::string>{"5"});
    // The account appears once in the saved list, not a second time after the merge.
    EXPECT_EQ(savedNames(), std::vector<std::string>{kShowName});

    results.clear();
    // A refused automatic sign-in drops the current record, where a refused member sign-in keeps
    // it.
    publisher->scriptJson(automatic, Value::dict({{"code", "2011"}, {"message", "expired"}}));
    handle->freeLogin();
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(results[0].info);
    EXPECT_EQ(*results[0].info->findString("code"), "2011");
    EXPECT_EQ(current(), std::nullopt);
}

TEST_F(LoginHandleTest, AnAutomaticSignInStillStoresItsReplyAfterTheOwnerLetGo)
{
    publisher->scriptJson(automatic, success({{"token", "T3"}}));
    handle->freeLogin();
    handle.reset();
    handle = BQLoginHandle::create(); // for the tear-down
    // No result will arrive once the owner is gone, so the recorded activity serves as the sign
    // that the reply was handled.
    ASSERT_TRUE(waitFor([&] { return !activities.empty(); }));
    EXPECT_EQ(*current()->findString("token"), "T3");
    EXPECT_TRUE(results.empty());
}

TEST_F(LoginHandleTest, AMemberSignInIsAnsweredAfterTheOwnerLetGo)
{
    publisher->scriptJson(login, Value::dict({{"code", "2004"}, {"message", "wrong"}}));
    handle->memberLoginWithAccountAndPassword(std::string("amy@mail.com"), std::string("pw"));
    // Watches the handle without owning it. The running request keeps it alive until the refusal
    // is delivered, and it must then expire, or it would be leaked.
    std::weak_ptr<BQLoginHandle> weak = handle;
    handle.reset();
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(waitFor([&] { return weak.expired(); }));
    handle = BQLoginHandle::create();
}

TEST_F(LoginHandleTest, ASwitchRefusedAsExpiredDeletesTheSavedAccountAndStillAnswers)
{
    // The codes 2011 and 2006 delete the saved account; 2001 is the counter-example that is
    // refused but keeps it.
    for (const char* code : {"2011", "2006", "2001"}) {
        SCOPED_TRACE(code);
        results.clear();
        const Value amy = Value::dict({{"showname", "amy"}, {"sessionid", "A1"}, {"currentType", "3"}});
        // Added anew in each round, because the rounds with an expired session delete the account.
        BQUserInfoCenter::addToUserListInfo(amy);
        publisher->scriptJson(automatic, Value::dict({{"code", code}, {"message", "no"}}));
        handle->switchLoginWithUser(amy);
        // Checked before the loop turns: the overlay goes up within the call itself, not with the
        // reply.
        EXPECT_TRUE(loadingShown());
        ASSERT_TRUE(waitForResult());
        // The session sent is that of the chosen account, not the one the fixture signed in with.
        EXPECT_EQ(publisher->calls().back().field("sessionid"), "A1");
        ASSERT_TRUE(results[0].info);
        EXPECT_EQ(*results[0].info->findString("code"), code);
        const std::vector<std::string> saved = savedNames();
        const bool kept = std::find(saved.begin(), saved.end(), "amy") != saved.end();
        EXPECT_EQ(kept, std::string(code) == "2001");
        // The chosen account stays the current one.
        EXPECT_EQ(*current()->findString("showname"), "amy");
        EXPECT_FALSE(loadingShown());
        // Clears away what the 2001 round keeps; for the other codes the account is already gone.
        BQUserInfoCenter::deleteUser(std::string("amy"));
    }
    EXPECT_TRUE(activities.empty());
}

TEST_F(LoginHandleTest, TheServerCheckSendsTheStoredServerUnlessTheGamePicksItsOwn)
{
    struct Case {
        bool withoutServer;
        std::string sent;
    };
    // Both rounds pass "game5". Without the setting the stored server is sent and the argument is
    // ignored; with it, "game5" itself goes out.
    for (const Case& c : {Case{false, kServer}, Case{true, "game5"}}) {
        SCOPED_TRACE(c.withoutServer);
        results.clear();
        activities.clear();
        configure(Value::dict({{"WithoutServer", c.withoutServer}}));
        const Value data = Value::dict({{"status", "1"}, {"servercode", c.sent}, {"servername", "Five"}});
        publisher->scriptJson(check, success({{"data", data}}));
        handle->checkServer(std::string("game5"));
        EXPECT_TRUE(loadingShown());
        // Already true before the reply is handled: the choice of server is stored when the check
        // starts.
        EXPECT_EQ(*BQUserInfoCenter::getCurrentServerCode(), c.sent);
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(publisher->calls().back().field("servercode"), c.sent);
        ASSERT_TRUE(results[0].info);
        EXPECT_EQ(*results[0].info->find("BrisqaServerInfo"), data);
        EXPECT_EQ(activities, (std::vector<std::string>{"30", "22"}));
        EXPECT_FALSE(loadingShown());
    }
}

TEST_F(LoginHandleTest, AClosedServerAnswersOnlyOnceItsAlertIsConfirmed)
{
    struct Case {
        Value reply;
        std::string shown;
    };
    // A status of 0 means closed whether it comes as a number or as text, and so does data that is
    // no dictionary. The notice is shown if it has text, otherwise the fixture's "closed for
    // repairs". A refusal shows its message with "404" and the code, here 4042002.
    const std::vector<Case> cases = {
        {success({{"data", Value::dict({{"status", 0}, {"repairNoticeContext", "back at six"}})}}), "back at six"},
        {success({{"data", Value::dict({{"status", "0"}, {"repairNoticeContext", ""}})}}), "closed for repairs"},
        {success({{"data", "x"}}), "closed for repairs"},
        {Value::dict({{"code", "2002"}, {"message", "no such server"}}), "no such server\n(error:4042002)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        results.clear();
        publisher->scriptJson(check, c.reply);
        handle->checkServer(std::string("s1"));
        ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
        EXPECT_EQ(driver->alerts(), std::vector<std::string>{c.shown});
        EXPECT_FALSE(loadingShown());
        // Time alone must not release the answer; it waits for the button.
        driver->advance(1);
        EXPECT_TRUE(results.empty());
        ASSERT_TRUE(driver->tap(alert()->confirmlbutton().get())) << driver->lastRefusal();
        // Read straight after the tap without pumping the loop, as the answer is given while the
        // tap is handled.
        ASSERT_EQ(results.size(), 1u);
        ASSERT_TRUE(results[0].error);
        // The error's domain carries the very text the alert showed.
        EXPECT_EQ(results[0].error->domain, c.shown);
        EXPECT_EQ(results[0].error->code, BQLoginHandle::kServerCheckFailedCode);
        // Gives the confirmed alert time to go, since the next round waits for any alert on the
        // screen and must not find this one.
        driver->advance(1);
    }
}

TEST_F(LoginHandleTest, TheFacadeChecksThroughAHandleOfItsOwn)
{
    // Replies to one path are used up in order: the first check is refused, the second accepted.
    publisher->scriptJson(check, Value::dict({{"code", "2002"}, {"message", "gone"}}));
    publisher->scriptJson(check, success({{"data", Value::dict({{"status", 1}, {"servercode", kServer}})}}));
    std::vector<Result> first, second;
    cv::BQRealManager::shareInstance().checkServer(std::string("x"), into(first));
    // A second check replaces the first handle; the first still answers.
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    cv::BQRealManager::shareInstance().checkServer(std::string("x"), into(second));
    ASSERT_TRUE(waitFor([&] { return !second.empty(); }));
    ASSERT_TRUE(second[0].info);
    EXPECT_EQ(*second[0].info->find("BrisqaServerInfo")->findString("servercode"), kServer);
    // The first check has been held back by its alert all along; confirming it now releases the
    // answer although its handle was replaced.
    ASSERT_TRUE(driver->tap(alert()->confirmlbutton().get())) << driver->lastRefusal();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(first[0].error);
    EXPECT_EQ(first[0].error->domain, "gone\n(error:4042002)");
    // The shared manager was given blocks that refer to the two local vectors, so it goes before
    // they do.
    cv::BQRealManager::destroyInstance();
}

TEST_F(LoginHandleTest, SocialSignInEndsQuietlyWhenCancelledOrFailed)
{
    using plat::SocialSignInResult;
    for (const SocialSignInResult& outcome :
         {SocialSignInResult::cancelled(), SocialSignInResult::failed(plat::Error{"social", 3, Value()})}) {
        plat::SocialSignIn::scriptResult(outcome);
        // Shown by hand because no result will come: the overlay being hidden is the one sign that
        // the sign-in has ended.
        cv::BQLoading::sharedManager().showLoading();
        handle->facebookLogin();
        ASSERT_TRUE(waitFor([&] { return !loadingShown(); }));
    }
    // One more turn, so that a late result or call would still be caught by the checks below.
    plat::MainLoop::runOnce();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(publisher->calls().empty());
    EXPECT_TRUE(current()); // untouched
    const auto social = plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork);
    // Two rounds of two calls each: a log-out first, then the log-in.
    ASSERT_EQ(social.size(), 4u);
    EXPECT_EQ(social[0].call, "logOut");
    EXPECT_EQ(social[1].call, "logIn");
    EXPECT_EQ(social[1].values.find("permissions")->arrayItems(), Value::Array{"public_profile"});
    EXPECT_EQ(*social[1].values.find("behavior"), Value(0));
}

TEST_F(LoginHandleTest, SocialSignInSendsTheUserIdAndKeepsItInTheRecord)
{
    plat::SocialSignIn::scriptResult(plat::SocialSignInResult::signedIn("fb42"));
    publisher->scriptJson(facebook, success({{"sessionid", "F1"}, {"showname", "fbuser"}, {"currentType", "1"}}));
    publisher->scriptJson(assign, success({{"data", Value::dict({{"servercode", "s1"}})}}));
    handle->facebookLogin();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(paths(), (std::vector<std::string>{facebook, assign}));
    EXPECT_EQ(publisher->calls()[0].field("thirdid"), "fb42");
    ASSERT_TRUE(results[0].info);
    // The reply does not contain this id; it is taken from the social sign-in and added to the
    // record.
    EXPECT_EQ(*results[0].info->findString("fbUserID"), "fb42");
    EXPECT_EQ(BQUserInfoCenter::getFacebookId(), Value("fb42"));
    EXPECT_EQ(activities, std::vector<std::string>{"3"});
    EXPECT_EQ(loginEvents(), std::vector<std::string>{"facebook"});
}

TEST_F(LoginHandleTest, ACancelledHandleDeliversNothing)
{
    // The reply is held back, so the request is sure to be still running when the handle is
    // cancelled.
    publisher->script(login, PublisherReply::stall());
    handle->memberLoginWithAccountAndPassword(std::string("amy@mail.com"), std::string("pw"));
    std::weak_ptr<BQLoginHandle> weak = handle;
    std::weak_ptr<cv::BQURLSession> request = handle->memberLoginSession();
    handle->cancelHandle();
    handle.reset();
    // Expires at once: after the cancel no running exchange holds the handle, unlike the
    // uncancelled sign-in that stays alive until it is answered.
    EXPECT_TRUE(weak.expired());
    // The request may outlast its handle for a while, so its end is waited for and not expected at
    // once.
    EXPECT_TRUE(runUntilGone(request));
    EXPECT_TRUE(results.empty());
    handle = BQLoginHandle::create();
}

} // namespace

// Sharing to the social network and LINE, and the network's friend list,
// game requests, invite list and app invites, against the client's stand-in:
// what each hands the client, and what its completion hears for each of the
// client's answers.
#include <string>
#include <vector>

#include "Core/CVJson.h"
#include "CorvanelUiTest.h"
#include "Share/CVFacebookInvite.h"
#include "Share/CVFacebookShare.h"
#include "Share/CVLineShare.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/SocialDialogs.h"
#include "plat/SocialSignIn.h"
#include "plat/SystemApplication.h"

using cv::CVFacebookInvite;
using cv::CVFacebookShare;
using cv::Value;
using plat::SocialDialog;
using plat::SocialDialogOutcome;
using plat::SocialGraph;
using plat::SocialSignIn;

namespace {

// A literal that does not parse fails the test but still returns an empty value, so the caller can
// go on without reading an absent optional.
Value json(const std::string& text)
{
    std::optional<Value> value = cv::parseJson(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Value());
}

// The text goes in as the localized description, where the expectations find it again: "offline"
// in the share's log line and "declined" in the app invite's error.
plat::Error error(const std::string& text)
{
    return plat::Error{"social", 5, Value::dict({{"NSLocalizedDescription", text}})};
}

class SocialShareTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        plat::OutsideClients::reset();
        plat::SystemApplication::reset();
        SocialSignIn::reset();
        SocialDialog::reset();
        SocialGraph::reset();
        plat::setLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override
    {
        // The share and invite objects can still hold completions that refer to locals of the
        // finished test, so they are destroyed before anything else is reset. The log sink refers
        // to this fixture and has to be cleared before it dies.
        CVFacebookShare::destroyInstance();
        CVFacebookInvite::destroyInstance();
        plat::setLogSink(nullptr);
        SocialSignIn::reset();
        SocialDialog::reset();
        SocialGraph::reset();
        plat::OutsideClients::reset();
        plat::SystemApplication::reset();
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        CorvanelUiTest::TearDown();
    }

    // The social client's calls of one kind, in order.
    static std::vector<plat::OutsideCall> calls(const std::string& call)
    {
        // Calls gather from SetUp on and are not cleared between the steps of a test, so indexes
        // and counts in the expectations cover the whole test so far.
        std::vector<plat::OutsideCall> out;
        for (const plat::OutsideCall& c : plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork)) {
            if (c.call == call) {
                out.push_back(c);
            }
        }
        return out;
    }

    // Runs the main loop once, which delivers a pending answer. A flow that signs in and then asks
    // for something else needs two runs, as the second step starts only after the first has
    // answered.
    static void settle() { plat::MainLoop::runOnce(); }

    // The calls take a raw pointer, so the fixture owns the controller and keeps it alive until
    // their answers have arrived.
    std::shared_ptr<plat::ui::ViewController> presenter = std::make_shared<plat::ui::ViewController>();
    std::vector<std::string> log;
};

// --- Sharing -----------------------------------------------------------------

TEST_F(SocialShareTest, ALinkShareReportsToTheLastCompletionGiven)
{
    CVFacebookShare& share = CVFacebookShare::shareInstance();
    std::vector<std::string> heard;
    // Scripted outcomes queue up and are used one per dialog, in this order: success, failure with
    // a reason, cancellation.
    SocialDialog::scriptOutcome(SocialDialogOutcome::completed());
    SocialDialog::scriptOutcome(SocialDialogOutcome::failed(error("offline")));
    SocialDialog::scriptOutcome(SocialDialogOutcome::cancelled());
    share.corvanelFacebookShareFromLinkComplete(presenter.get(), "https://game.example/?a=1&b=<2>",
                                                [&](bool ok) { heard.push_back(ok ? "A yes" : "A no"); });
    EXPECT_TRUE(heard.empty()); // reports come later, on the main loop
    settle();
    // A null completion does not clear the one given before, so the first lambda hears this share
    // and the next as well.
    share.corvanelFacebookShareFromLinkComplete(presenter.get(), "https://game.example/2", nullptr);
    settle();
    share.corvanelFacebookShareFromLinkComplete(presenter.get(), "https://game.example/3", nullptr);
    settle();
    // All three answers reach the first lambda: completed gives "A yes", failed and cancelled both
    // give "A no". Only the log tells the last two apart, since a cancellation has no reason to
    // append.
    EXPECT_EQ(heard, (std::vector<std::string>{"A yes", "A no", "A no"}));
    EXPECT_EQ(log,
              (std::vector<std::string>{"facebook share", "facebook share success", "facebook share",
                                        "facebook share fail - offline", "facebook share", "facebook share fail"}));
    // The link goes to the client as it was given, as data.
    EXPECT_EQ(*calls("showDialog")[0].values.find("content")->findString("contentURL"),
              "https://game.example/?a=1&b=<2>");
    EXPECT_EQ(calls("showDialog")[0].name, "share");
}

TEST_F(SocialShareTest, ALinkDialogThatCannotBeShownIsTriedOnceMoreInAutomaticMode)
{
    std::vector<bool> heard;
    // Two refusals are scripted, one for the first dialog and one for its retry in automatic mode.
    // The count of two below also shows that there is no third attempt.
    SocialDialog::scriptShowable(false);
    SocialDialog::scriptShowable(false);
    CVFacebookShare::shareInstance().corvanelFacebookShareFromLinkComplete(presenter.get(), "https://game.example",
                                                                           [&](bool ok) { heard.push_back(ok); });
    settle();
    const auto shown = calls("showDialog");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(*shown[1].values.find("mode"), Value(static_cast<int>(plat::ShareDialogMode::Automatic)));
    EXPECT_EQ(*shown[1].values.find("shown"), Value(false));
    EXPECT_TRUE(heard.empty()); // a dialog never shown reports nothing

    // No refusal is left in the script, so this dialog shows at once and adds a single call: two
    // before, three now.
    CVFacebookShare::shareInstance().corvanelFacebookShareFromLinkComplete(presenter.get(), "https://game.example");
    EXPECT_EQ(calls("showDialog").size(), 3u); // shown at the first try
}

TEST_F(SocialShareTest, APhotoShareIsShownOnceInTheNativeDialogAsThePlayersOwn)
{
    std::vector<bool> heard;
    // A single refusal is enough here: had the photo share retried as the link share does, a
    // second call would have been recorded.
    SocialDialog::scriptShowable(false);
    CVFacebookShare::shareInstance().corvanelFacebookShareLocalImageCompletion(presenter.get(), plat::ui::Image(8, 6),
                                                                               [&](bool ok) { heard.push_back(ok); });
    settle();
    auto shown = calls("showDialog");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(*shown[0].values.find("mode"), Value(static_cast<int>(plat::ShareDialogMode::Native)));
    EXPECT_EQ(*shown[0].values.find("content"),
              json(R"({"photos": [{"width": 8, "height": 6, "userGenerated": true}]})"));

    SocialDialog::scriptOutcome(SocialDialogOutcome::completed());
    CVFacebookShare::shareInstance().corvanelFacebookShareLocalImageCompletion(presenter.get(), plat::ui::Image(8, 6));
    settle();
    // The refused share reported nothing. The one entry comes from the second share, which gave no
    // completion of its own and was heard by the first one's.
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST_F(SocialShareTest, ALineMessageArrivesEscapedAsData)
{
    // Nothing handles the "line" scheme yet, so the call returns false and opens the app's store
    // page instead of the message link.
    EXPECT_FALSE(cv::CVLineShare::LineShareWithContentMessage("hi"));
    EXPECT_EQ(plat::SystemApplication::openedExternalURLs(), std::vector<std::string>{cv::CVLineShare::kAppStorePage});

    plat::SystemApplication::setSchemeHandled("line", true);
    struct Case {
        const char* message;
        const char* sent;
    };
    // The characters & / ? = pass unchanged, while spaces, %, #, quotes, angle brackets and bytes
    // outside ASCII are escaped. Text is escaped byte by byte in UTF-8, so the three bytes E4 B8
    // AD become "%E4%B8%AD". An empty message still opens the link, with nothing after the last
    // slash.
    for (const Case& c : {Case{"see you at 8", "see%20you%20at%208"}, Case{"a&b/c?d=e", "a&b/c?d=e"},
                          Case{"\xE4\xB8\xAD \xE6\x96\x87", "%E4%B8%AD%20%E6%96%87"},
                          Case{"100% #1 \"x\"<y>", "100%25%20%231%20%22x%22%3Cy%3E"}, Case{"", ""}}) {
        EXPECT_TRUE(cv::CVLineShare::LineShareWithContentMessage(c.message)) << c.message;
        EXPECT_EQ(plat::SystemApplication::openedExternalURLs().back(), std::string("line://msg/text/") + c.sent);
    }
}

// --- Friends -----------------------------------------------------------------

TEST_F(SocialShareTest, TheFriendListKeepsFriendsWithAnIdAndAName)
{
    SocialSignIn::setCurrentUserId(std::string("me1"));
    // An empty id or name drops the entry, so Dogwood and number 5 go. A missing id becomes the
    // text "(null)", which is not empty, so Elm stays. The numeric id 2 turns into "2". An empty
    // picture address reads "null", and a missing picture "(null)".
    SocialGraph::scriptReply("me/friends", json(R"({"data": [
        {"id": "1", "name": "Ash", "picture": {"data": {"url": "https://pic/1"}}},
        {"id": 2, "name": "Birch", "picture": {"data": {"url": ""}}},
        {"id": "3", "name": "Cedar"},
        {"id": "", "name": "Dogwood"},
        {"id": "5", "name": ""},
        {"name": "Elm"}]})"));
    // Stays at -1 if the completion is never called, so silence cannot pass for a delivered list.
    int status = -1;
    std::optional<Value> friends;
    CVFacebookInvite& invite = CVFacebookInvite::shareInstance();
    invite.facebookFriendListWithFromTypeCompletion(presenter.get(), 1, [&](int s, const std::optional<Value>& f) {
        status = s;
        friends = f;
    });
    EXPECT_TRUE(invite.hasLoginManager());
    settle();
    EXPECT_EQ(status, CVFacebookInvite::kDelivered);
    EXPECT_EQ(friends, json(R"js([
        {"id": "1", "name": "Ash", "picture": "https://pic/1"},
        {"id": "2", "name": "Birch", "picture": "null"},
        {"id": "3", "name": "Cedar", "picture": "(null)"},
        {"id": "(null)", "name": "Elm", "picture": "(null)"}])js"));
    // Delivering the list also lets go of the completion, so a later answer cannot reach it again.
    EXPECT_FALSE(invite.hasFriendListCallback());
    const auto graph = calls("graphRequest");
    ASSERT_EQ(graph.size(), 1u);
    EXPECT_EQ(graph[0].values, json(R"({"parameters": {"fields": "name,id,picture", "limit": "1000"},
                                         "method": "GET"})"));
    EXPECT_TRUE(calls("logIn").empty());
}

TEST_F(SocialShareTest, AFriendListWithNobodyOrAFailedRequestSaysSo)
{
    SocialSignIn::setCurrentUserId(std::string("me1"));
    struct Case {
        int type;
        const char* path;
        const char* reply; // null: the request fails
        int status;
    };
    // Type 1 asks for the friends, while 2 and 7 both ask for the invitable friends. The last case
    // has entries, but one has an empty id and the other is a number and not an object; with none
    // left to keep, the status is the same as for an empty list.
    for (const Case& c :
         {Case{2, "me/invitable_friends", nullptr, CVFacebookInvite::kFailed},
          Case{1, "me/friends", R"({"data": []})", CVFacebookInvite::kNothing},
          Case{1, "me/friends", R"({"paging": {}})", CVFacebookInvite::kNothing},
          Case{7, "me/invitable_friends", R"({"data": [{"id": "", "name": "x"}, 4]})", CVFacebookInvite::kNothing}}) {
        if (c.reply != nullptr) {
            SocialGraph::scriptReply(c.path, json(c.reply));
        }
        int status = -1;
        // Starts as true, so the check for false also proves that the completion ran and was given
        // no list.
        bool listed = true;
        CVFacebookInvite::shareInstance().facebookFriendListWithFromTypeCompletion(
            presenter.get(), c.type, [&](int s, const std::optional<Value>& f) {
                status = s;
                listed = f.has_value();
            });
        settle();
        EXPECT_EQ(status, c.status) << c.path << " " << (c.reply ? c.reply : "error");
        EXPECT_FALSE(listed);
        EXPECT_EQ(calls("graphRequest").back().name, c.path);
    }
}

TEST_F(SocialShareTest, AFriendListSignsInFirstWhenNobodyIs)
{
    std::vector<int> heard;
    auto record = [&](int s, const std::optional<Value>&) { heard.push_back(s); };
    SocialSignIn::scriptResult(plat::SocialSignInResult::cancelled());
    CVFacebookInvite::shareInstance().facebookFriendListWithFromGraphPathCompletion(presenter.get(), "me/friends",
                                                                                    record);
    settle();
    // A cancelled sign-in ends the attempt with the failure status, and the friend list is never
    // requested.
    EXPECT_EQ(heard, std::vector<int>{CVFacebookInvite::kFailed});
    EXPECT_TRUE(calls("graphRequest").empty());
    EXPECT_EQ(calls("logIn")[0].values, json(R"({"permissions": ["public_profile", "user_friends"], "behavior": 0})"));

    SocialSignIn::scriptResult(plat::SocialSignInResult::signedIn("me1"));
    SocialGraph::scriptReply("me/friends", json(R"({"data": [{"id": "1", "name": "Ash"}]})"));
    CVFacebookInvite::shareInstance().facebookFriendListWithFromGraphPathCompletion(presenter.get(), "me/friends",
                                                                                    record);
    // The first run delivers the sign-in, which starts the friend request; the second delivers
    // that request's reply.
    settle();
    settle();
    EXPECT_EQ(heard, (std::vector<int>{CVFacebookInvite::kFailed, CVFacebookInvite::kDelivered}));
}

// --- Game requests -----------------------------------------------------------

TEST_F(SocialShareTest, AnEmptyGameRequestReportsOneAtOnceWithoutADialog)
{
    SocialSignIn::setCurrentUserId(std::string("me1"));
    std::vector<int> heard;
    CVFacebookInvite& invite = CVFacebookInvite::shareInstance();
    invite.facebookInviteWithIDsContentCompletion(
        std::nullopt, "", [&](int s, const cv::Text&, const std::optional<Value>&) { heard.push_back(s); });
    // Checked without running the loop, as this report is made inside the call itself. It does not
    // release the completion, which the last check finds still held.
    EXPECT_EQ(heard, std::vector<int>{CVFacebookInvite::kFailed});
    EXPECT_TRUE(calls("showDialog").empty());
    EXPECT_TRUE(invite.hasInviteCallback());
}

TEST_F(SocialShareTest, AGameRequestReportsWhomItReached)
{
    SocialSignIn::setCurrentUserId(std::string("me1"));
    CVFacebookInvite& invite = CVFacebookInvite::shareInstance();
    std::vector<std::string> heard;
    auto record = [&](int s, const cv::Text& user, const std::optional<Value>& ids) {
        std::string line = std::to_string(s) + " " + cv::describe(user);
        if (ids) {
            line += " " + cv::writeJson(*ids).value_or("?");
        }
        heard.push_back(line);
    };
    // The cancellation answers the first request and the result with two recipients the second.
    // The second passes no completion, so its answer goes to the one kept from the first.
    SocialDialog::scriptOutcome(SocialDialogOutcome::cancelled());
    SocialDialog::scriptOutcome(SocialDialogOutcome::completed(json(R"({"request": "r1", "to": ["7", "8"]})")));
    invite.facebookInviteWithIDsContentCompletion(std::vector<std::string>{"7", "8"}, "Join me", record);
    EXPECT_TRUE(invite.isWithID());
    EXPECT_EQ(*calls("showDialog")[0].values.find("content"),
              json(R"({"message": "Join me", "title": "Invite", "recipients": ["7", "8"]})"));
    settle();
    EXPECT_TRUE(invite.hasInviteCallback()); // a cancelled dialog keeps it
    invite.facebookInviteWithIDsContentCompletion(std::nullopt, "Join me", nullptr);
    EXPECT_FALSE(invite.isWithID());
    // Without ids the content has no "recipients" entry at all, not an empty list.
    EXPECT_EQ(calls("showDialog")[1].values.find("content")->find("recipients"), nullptr);
    settle();
    EXPECT_FALSE(invite.hasInviteCallback());

    SocialDialog::scriptOutcome(SocialDialogOutcome::completed(json(R"({"request": "r2"})")));
    SocialDialog::scriptOutcome(SocialDialogOutcome::completed());
    invite.facebookInviteWithIDsContentCompletion(std::nullopt, "Join me", record);
    settle();
    invite.facebookInviteWithIDsContentCompletion(std::nullopt, "Join me", record);
    settle();
    // In order: the cancelled dialog gives 3; the result naming 7 and 8 gives 0 with the player's
    // own id and the list; a result without "to" gives 2, and so does a completion with no result.
    // Only the delivered report carries a user and recipients.
    EXPECT_EQ(heard, (std::vector<std::string>{"3 (null)", "0 me1 [\"7\",\"8\"]", "2 (null)", "2 (null)"}));
}

TEST_F(SocialShareTest, AGameRequestSignsInFirstWhenNobodyIs)
{
    std::vector<int> heard;
    auto record = [&](int s, const cv::Text&, const std::optional<Value>&) { heard.push_back(s); };
    SocialSignIn::scriptResult(plat::SocialSignInResult::failed(error("no network")));
    CVFacebookInvite::shareInstance().facebookInviteWithIDsContentCompletion(std::nullopt, "Join me", record);
    settle();
    // A failed sign-in reports the dialog failure status here, whereas the friend list reports a
    // cancelled one as kFailed. It also releases the completion, unlike a cancelled dialog, so the
    // next call passes it again.
    EXPECT_EQ(heard, std::vector<int>{CVFacebookInvite::kDialogFailed});
    EXPECT_FALSE(CVFacebookInvite::shareInstance().hasInviteCallback());

    SocialSignIn::scriptResult(plat::SocialSignInResult::signedIn("me1"));
    SocialDialog::scriptOutcome(SocialDialogOutcome::completed(json(R"({"to": ["9"]})")));
    CVFacebookInvite::shareInstance().facebookInviteWithIDsContentCompletion(std::nullopt, "Join me", record);
    settle();
    settle();
    EXPECT_EQ(heard, (std::vector<int>{CVFacebookInvite::kDialogFailed, CVFacebookInvite::kDelivered}));
    EXPECT_EQ(calls("logIn").size(), 2u);
    // Two sign-ins but one dialog: the failed sign-in stopped the first request before its dialog
    // was shown.
    EXPECT_EQ(calls("showDialog").size(), 1u);
}

// --- Invite list, app invites, removal -----------------------------------------

TEST_F(SocialShareTest, TheInviteListNamesEachSenderOfThisGamesRequestsOnce)
{
    SocialSignIn::setCurrentUserId(std::string("me1"));
    SocialSignIn::setApplicationId("app1");
    // Of the five requests, r2 belongs to another application, r5 names none, and r3 repeats the
    // sender of r1. That leaves s1 and s2, in the order they first appear.
    SocialGraph::scriptReply("/me/apprequests", json(R"({"data": [
        {"id": "r1", "application": {"id": "app1"}, "from": {"id": "s1", "name": "Sol"}},
        {"id": "r2", "application": {"id": "app2"}, "from": {"id": "s3", "name": "Other"}},
        {"id": "r3", "application": {"id": "app1"}, "from": {"id": "s1", "name": "Sol"}},
        {"id": "r4", "application": {"id": "app1"}, "from": {"id": "s2", "name": "Rue"}},
        {"id": "r5", "from": {"id": "s4"}}]})"));
    // Replies for the same path are used in turn: the first call gets the list above, the second
    // this empty one, and the third finds none left.
    SocialGraph::scriptReply("/me/apprequests", json(R"({"data": []})"));
    std::vector<std::string> heard;
    auto record = [&](int s, const cv::Text& user, const std::optional<Value>& senders) {
        heard.push_back(std::to_string(s) + " " + cv::describe(user) + " " +
                        (senders ? cv::writeJson(*senders).value_or("?") : "-"));
    };
    CVFacebookInvite& invite = CVFacebookInvite::shareInstance();
    invite.facebookGetIniteListFromViewControllerCompletion(presenter.get(), record);
    settle();
    invite.facebookGetIniteListFromViewControllerCompletion(presenter.get(), record);
    settle();
    invite.facebookGetIniteListFromViewControllerCompletion(presenter.get(), record); // nothing scripted: fails
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{R"(0 me1 [{"id":"s1","name":"Sol"},{"id":"s2","name":"Rue"}])",
                                               "2 (null) -", "1 (null) -"}));
    EXPECT_EQ(calls("graphRequest")[0].values, json(R"({"parameters": {}, "method": "GET"})"));

    // Removal deletes the request object itself, so the path is the request's id behind a slash,
    // not the sender's.
    invite.facebookReomveInvtieMessage("r1");
    EXPECT_EQ(calls("graphRequest").back().name, "/r1");
    EXPECT_EQ(*calls("graphRequest").back().values.find("method"), Value("DELETE"));
    settle(); // its answer goes nowhere
}

TEST_F(SocialShareTest, AnAppInviteReportsResultsOrFailureOnce)
{
    CVFacebookInvite& invite = CVFacebookInvite::shareInstance();
    std::vector<std::string> heard;
    // Reads the error whenever there are no results, so it relies on being given one of the two.
    auto record = [&](const Value* results, const plat::Error* e) {
        heard.push_back(results ? cv::writeJson(*results).value_or("?") : "error " + e->localizedDescription());
    };
    // The first outcome completes without results, so nothing is reported and the completion
    // stays. The second invite passes none, and its result goes to the one kept, which is then
    // released. That is why the third invite has to pass it again to hear the failure.
    SocialDialog::scriptOutcome(SocialDialogOutcome::completed());
    SocialDialog::scriptOutcome(SocialDialogOutcome::completed(json(R"({"didComplete": 1})")));
    SocialDialog::scriptOutcome(SocialDialogOutcome::failed(error("declined")));
    // The invite is made without a presenting controller, and its dialog is still requested with
    // the full content.
    invite.facebookInviteWithfromeSuperViewLinkUrlImageUrlStringPromoCodePromoMessageCompletion(
        nullptr, "https://app.link/x", "https://img/x.png", "CODE1", "Come", record);
    settle();
    EXPECT_TRUE(heard.empty()); // no results: nothing, and the completion waits
    EXPECT_TRUE(invite.hasInviteViewCallback());
    EXPECT_EQ(*calls("showDialog")[0].values.find("content"),
              json(R"({"appLinkURL": "https://app.link/x", "previewImageURL": "https://img/x.png",
                      "promotionCode": "CODE1", "promotionText": "Come"})"));
    invite.facebookInviteWithfromeSuperViewLinkUrlImageUrlStringPromoCodePromoMessageCompletion(
        presenter.get(), "https://app.link/x", "", "", "", nullptr);
    settle();
    EXPECT_FALSE(invite.hasInviteViewCallback());
    invite.facebookInviteWithfromeSuperViewLinkUrlImageUrlStringPromoCodePromoMessageCompletion(
        presenter.get(), "https://app.link/x", "", "", "", record);
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{R"({"didComplete":1})", "error declined"}));
}

} // namespace

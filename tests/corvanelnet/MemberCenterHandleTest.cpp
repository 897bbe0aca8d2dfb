// The member centre's server calls and its binding list against the
// publisher on loopback: the lists and what a refusal leaves, the unread
// count, the bindings and what they store, which calls closing cancels, the
// rows by account kind and bind list, and the Facebook binding's outcomes.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Foundation/BQPublicFunction.h"
#include "MemberCenter/BQMemberCenterHandle.h"
#include "MemberCenter/BQUserBindView.h"
#include "MemberCenterFixture.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQCustomAlertView.h"
#include "plat/DefaultsStore.h"

using cv::BQMemberCenterHandle;
using cv::BQUserBindView;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::PublisherReply;
using plat::SocialSignIn;
using plat::SocialSignInResult;

namespace {

// Runs the member centre's calls and its binding list against scripted publisher replies, then
// checks what was sent, stored, reported and shown. A handle test queues the replies, starts the
// call and runs the loop until the completion has written into a local variable. A list test signs
// a player in, builds the view, then selects rows and answers alerts through the driver. Both
// kinds meet in the stored login record, which bindings update and the rows are drawn from.
// Replies and sign-in results have to be scripted before the action that uses them.
class MemberCenterHandleTest : public cvtest::MemberCenterTest {
protected:
    // What a completion delivered. The count separates a completion that never ran from one that
    // ran, and shows a second report.
    struct Heard {
        std::optional<Value> reply;
        std::optional<plat::Error> error;
        int calls = 0;
    };

    // The returned block refers to the given record and does not copy it, so the record has to
    // outlive the request.
    BQMemberCenterHandle::Complete into(Heard& heard)
    {
        return [&heard](const Value* reply, const plat::Error* error) {
            ++heard.calls;
            // Exactly one of the two is given: both null fails here, and so does both set.
            EXPECT_TRUE((reply == nullptr) != (error == nullptr));
            if (reply) {
                heard.reply = *reply;
            }
            if (error) {
                heard.error = *error;
            }
        };
    }

    // Returns once the count leaves zero, so a record that was already used would end the wait at
    // once. Take a fresh one for each call.
    bool waitForHeard(const Heard& heard)
    {
        return waitFor([&] { return heard.calls > 0; });
    }

    // The unread count of the message list the publisher answers.
    std::optional<int64_t> unreadOf(const Value& news)
    {
        // Queues its own reply on each call, so a test can ask several times. No failure block is
        // given: a failed request leaves the count unset and the wait below reports it.
        publisher->script(kMessages, reply("1000", Value::dict({{"data", news}})));
        std::optional<int64_t> unread;
        handle->getGameMessageFailure([&](int64_t n) { unread = n; }, nullptr);
        EXPECT_TRUE(waitFor([&] { return unread.has_value(); }));
        return unread;
    }

    // A new handle for each test, so its lists start out null and not empty.
    std::shared_ptr<BQMemberCenterHandle> handle = BQMemberCenterHandle::create();
};

TEST_F(MemberCenterHandleTest, UnreadCountsTheMessagesWhoseIdsAreNotStoredAsRead)
{
    // One id as text, one as a number and one message without an id, to cover the forms the count
    // has to cope with.
    const Value three = Value::array({Value::dict({{"id", "12"}}), Value::dict({{"id", 13}}), Value::dict({})});
    EXPECT_EQ(unreadOf(Value::array({})), 0);
    EXPECT_EQ(unreadOf(three), 3) << "no stored read ids: all of them";
    BQUserInfoCenter::setReadedNews(12);
    // An id that no message has must not lower the count: with 12 and 99 stored, only "12" drops
    // out of the three. The message with id 13 and the one without an id remain, which makes 2.
    BQUserInfoCenter::setReadedNews(99);
    EXPECT_EQ(unreadOf(three), 2) << "the text id \"12\" matches the stored 12";
    // Read messages stay in the list; only the count leaves them out.
    EXPECT_EQ(handle->newsArray(), three);
}

TEST_F(MemberCenterHandleTest, ARefusedOrFailedListKeepsThePreviousOneAndCallsNoSuccess)
{
    const Value packages = Value::array({Value::dict({{"id", 1}, {"packageName", "p"}})});
    publisher->script(kPackages, reply("1000", Value::dict({{"data", packages}})));
    // Replies for one path are used in the order they were scripted: the first call gets the list,
    // the second this refusal. Its empty data would show if it replaced the stored list.
    publisher->script(kPackages, reply("5000", Value::dict({{"data", Value::array({})}})));
    publisher->script(kMessages, reply("5000", Value::dict({{"data", Value::array({Value::dict({})})}})));
    std::vector<std::string> heard;
    // Notes the size as well, so a refused list wrongly passed on would read "packages 0" and not
    // look like the first call.
    auto success = [&](const Value& list) { heard.push_back("packages " + std::to_string(list.size())); };
    auto failure = [&](const plat::Error&) { heard.push_back("failure"); };
    handle->getGamePackageCompleteFailure(success, failure);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    handle->getGamePackageCompleteFailure(success, failure);
    handle->getGameMessageFailure([&](int64_t) { heard.push_back("messages"); }, failure);
    // Each refusal leaves its failure record once its completion has run.
    ASSERT_TRUE(waitFor([&] { return records.size() == 2; }));
    // Gives a late callback a turn to run before the check that nothing more was heard.
    driver->advance(0);
    // A refusal reaches neither block, so a caller that waits for one of them hears nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"packages 1"}));
    EXPECT_EQ(handle->packageArray(), packages);
    // No message list has succeeded yet, so it is still null, not an empty array.
    EXPECT_TRUE(handle->newsArray().isNull());

    // A transport failure reaches the failure block only.
    publisher->script(kMessages, PublisherReply::hangUp());
    // Two hang-ups are queued for a single call, so that a second try, if one is made, is dropped
    // too.
    publisher->script(kMessages, PublisherReply::hangUp());
    handle->getGameMessageFailure([&](int64_t) { heard.push_back("messages"); }, failure);
    // The earlier "packages 1" is the first entry, so the second one is this failure.
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.back(), "failure");
}

TEST_F(MemberCenterHandleTest, EmailBindingSendsNoPasswordFieldWithoutOneAndKeepsAListOnEmptyData)
{
    // Starts with one stored binding, so there is something that the empty data could wrongly wipe
    // out.
    signInAs("2", Value::array({bind(4, "0912")}));
    publisher->script(kEmailBind, reply("1000", Value::dict({{"data", Value::array({})}})));
    Heard heard;
    handle->bindEmailWithPasswordComplete(std::string("me@example.com"), std::nullopt, into(heard));
    ASSERT_TRUE(waitForHeard(heard));
    ASSERT_TRUE(heard.reply);
    EXPECT_EQ(*heard.reply->findString("code"), "1000") << "reported as the success it is";
    const auto call = publisher->calls(kEmailBind).at(0);
    EXPECT_TRUE(call.signatureAccepted);
    EXPECT_EQ(call.field("username"), "me@example.com");
    EXPECT_EQ(call.field("password"), "<absent>");
    // The raw body is searched too, which rules out a password field sent with an empty value.
    EXPECT_EQ(call.body.find("password="), std::string::npos);
    // A success with an empty array leaves the stored list alone; only the reply's code tells the
    // caller that it worked.
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserBindInfo(), Value::array({bind(4, "0912")}));
    EXPECT_EQ(activities, (std::vector<std::string>{"10"}));

    // A refusal is handed over as it came, changing nothing.
    publisher->script(kEmailBind, reply("2004", Value::dict({{"data", Value::array({bind(3)})}})));
    // A second record is needed because the first already counts one call.
    Heard refused;
    handle->bindEmailWithPasswordComplete(std::string("me@example.com"), std::string("pw"), into(refused));
    ASSERT_TRUE(waitForHeard(refused));
    // The message is the reply's text, a line break and an error number that ends in the
    // publisher's code: 2004 gives 2012004.
    EXPECT_EQ(*refused.reply->findString("message"), "said 2004\n(error:2012004)");
    EXPECT_EQ(publisher->calls(kEmailBind).at(1).field("password"), "pw");
    // The refusal carried a binding of type 3, which would appear here if refused data were
    // stored.
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserBindInfo(), Value::array({bind(4, "0912")}));
    // Still the one entry from the first binding: a refusal writes no activity.
    EXPECT_EQ(activities.size(), 1u);
}

TEST_F(MemberCenterHandleTest, PhoneBindingHandsOverTheUpdatedLoginRecord)
{
    const Value binds = Value::array({bind(4, "0912")});
    // The additional field marks the raw reply. If it reached the completion, the reply itself was
    // handed over instead of the stored record.
    publisher->script(kPhoneBind, reply("1000", Value::dict({{"data", binds}, {"extra", "not in the record"}})));
    Heard heard;
    handle->bindPhoneWithPasswordAndVerifyCodeComplete(std::string("0912"), std::string("pw"), std::string("5511"),
                                                       into(heard));
    ASSERT_TRUE(waitForHeard(heard));
    ASSERT_TRUE(heard.reply);
    EXPECT_EQ(heard.reply->find("extra"), nullptr);
    EXPECT_EQ(*heard.reply->find("data"), binds);
    // The scripted reply has no such field, so the value can only come from the login record.
    EXPECT_EQ(*heard.reply->findString("showname"), kShowName);
    const auto call = publisher->calls(kPhoneBind).at(0);
    EXPECT_TRUE(call.signatureAccepted);
    EXPECT_EQ(call.field("mobile"), "0912");
    EXPECT_EQ(call.field("smscode"), "5511");
    EXPECT_EQ(activities, (std::vector<std::string>{"9"}));
}

TEST_F(MemberCenterHandleTest, ClosingCancelsTheListsBindingsAndPasswordButNotSmsOrFacebook)
{
    for (const char* path :
         {kMessages, kPackages, kPhoneBind, kEmailBind, kChangePassword, kSmsCode, kCheckSms, kFacebookBind}) {
        // Every path has a success waiting, so a call that stays silent after closing was
        // cancelled and did not merely lack an answer.
        publisher->script(path, reply("1000"));
    }
    SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb-7"));
    std::vector<std::string> heard;
    // Notes the name for a reply and an error alike, so a cancelled call that reported an error
    // would be caught as well. The name is captured by value because the parameter is gone by the
    // time the completion runs.
    auto note = [&](const char* name) {
        return [&heard, name](const Value*, const plat::Error*) { heard.push_back(name); };
    };
    handle->getGameMessageFailure([&](int64_t) { heard.push_back("messages"); },
                                  [&](const plat::Error&) { heard.push_back("messages"); });
    handle->getGamePackageCompleteFailure([&](const Value&) { heard.push_back("packages"); },
                                          [&](const plat::Error&) { heard.push_back("packages"); });
    handle->bindPhoneWithPasswordAndVerifyCodeComplete(std::string("1"), std::nullopt, std::string("2"), note("phone"));
    handle->bindEmailWithPasswordComplete(std::string("a@b"), std::nullopt, note("email"));
    handle->changeOldPasswordWithNewPasswordComplete(std::string("old"), std::string("new"), note("password"));
    handle->getPhoneVerifyCodeWithPhoneAndAreaCodeComplete(std::string("1"), std::string("886"), note("sms"));
    handle->checkPhoneVerifyCodeWithPhoneAndAreaCodeComplete(std::string("3"), std::string("1"), std::string("886"),
                                                             note("check"));
    handle->bindFacebookComplete(note("facebook"));
    // Closes before the loop has run, while the sign-in result is still to be delivered. The
    // binding request therefore goes out after closing, and the fbid checked below shows that it
    // does.
    handle->handleClose();
    // At least three, not exactly three, so that a call which escaped cancelling shows up in the
    // comparison by name.
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 3; }));
    // The replies may arrive in any order, so the names are sorted before they are compared.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"check", "facebook", "sms"}));
    EXPECT_EQ(publisher->calls(kFacebookBind).at(0).field("fbid"), "fb-7");
    EXPECT_TRUE(publisher->calls(kFacebookBind).at(0).signatureAccepted);
    EXPECT_FALSE(cv::BQLoading::sharedManager().isVisibleOnScreen());
    // The cancelled ones never speak, however long the loop runs.
    driver->advance(60);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(MemberCenterHandleTest, FacebookSignInOutcomesBeforeAnyRequest)
{
    // Cancelled: the overlay goes, nothing is reported.
    Heard cancelled;
    SocialSignIn::scriptResult(SocialSignInResult::cancelled());
    handle->bindFacebookComplete(into(cancelled));
    // The overlay is up as soon as the call returns, before the loop delivers the sign-in result.
    EXPECT_TRUE(cv::BQLoading::sharedManager().isVisibleOnScreen());
    driver->advance(0);
    // A cancel never runs the completion, so callers must not count on it to learn that the
    // attempt has ended.
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_FALSE(cv::BQLoading::sharedManager().isVisibleOnScreen());

    // Failed: its error, from the sign-in's own domain.
    plat::Error failure;
    failure.domain = BQMemberCenterHandle::kFacebookSignInErrorDomain;
    failure.code = 308;
    SocialSignIn::scriptResult(SocialSignInResult::failed(failure));
    Heard failed;
    handle->bindFacebookComplete(into(failed));
    driver->advance(0);
    ASSERT_EQ(failed.calls, 1);
    // The sign-in's code comes through unchanged, unlike the numbers made for the publisher's
    // refusals.
    EXPECT_EQ(failed.error->code, 308);
    EXPECT_FALSE(cv::BQLoading::sharedManager().isVisibleOnScreen());
    // Neither a cancel nor a failure gets as far as asking the publisher.
    EXPECT_TRUE(publisher->calls(kFacebookBind).empty());

    // Each attempt first signs out of the earlier session and asks for the
    // public profile only.
    std::vector<std::string> asked;
    // Keeps only sign-ins and sign-outs, in the order they were made, so the two attempts above
    // must give the same pair twice.
    for (const auto& call : plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork)) {
        if (call.call == "logIn") {
            asked.push_back(call.values.find("permissions")->arrayItems().at(0).string());
        } else if (call.call == "logOut") {
            asked.push_back("out");
        }
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"out", "public_profile", "out", "public_profile"}));
}

// The binding list on a member-centre-sized parent.
class UserBindViewTest : public cvtest::MemberCenterTest {
protected:
    // Puts a fresh list under an 80 point strip in a 340 by 340 parent. Strip and list share that
    // parent before one is tied to the other. Each call replaces both members, so a test that
    // calls it again has to take the old parent off the root view itself.
    std::shared_ptr<BQUserBindView> makeList()
    {
        parent = std::make_shared<plat::ui::View>(plat::Rect{{0, 0}, {340, 340}});
        driver->rootView().addSubview(parent);
        auto strip = std::make_shared<plat::ui::View>(plat::Rect{{0, 0}, {340, 80}});
        parent->addSubview(strip);
        list = BQUserBindView::create();
        parent->addSubview(list);
        list->setLayoutToTop(*strip);
        driver->layout();
        return list;
    }

    // Each row's title and state text, in order.
    std::vector<std::string> rows()
    {
        // Lays out first, so that the cells read below belong to the current state of the list.
        driver->layout();
        std::vector<std::string> out;
        for (auto* cell : list->contentView()->visibleCells()) {
            auto* row = dynamic_cast<cv::BQUserBindCell*>(cell);
            out.push_back(row->describeLabel()->text() + " " + row->levelLabel()->text());
        }
        return out;
    }

    // Facebook is the first row only for an account of kind "2"; for kinds "3" and "4" the same
    // index is the phone row.
    bool selectFacebook() { return driver->selectRow(list->contentView().get(), plat::ui::IndexPath{0, 0}); }

    // A failed ASSERT leaves only this helper, and the calling test goes on with its next line.
    void confirmBinding()
    {
        auto* alert = driver->find<cv::BQCustomAlertView>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->titleLabel()->text(), "bindFacebookTitle");
        EXPECT_EQ(alert->cancelbutton()->currentTitle(), "cancel");
        ASSERT_TRUE(driver->tap(alert->confirmlbutton().get())) << driver->lastRefusal();
    }

    std::shared_ptr<plat::ui::View> parent;
    std::shared_ptr<BQUserBindView> list;
};

TEST_F(UserBindViewTest, RowsFollowTheAccountKindAndTheStoredBindList)
{
    struct Case {
        const char* kind;
        Value binds;
        std::vector<std::string> rows;
    };
    // Type 5 marks the Facebook row, 4 the phone row and 3 the email row, while 6 changes no row.
    // Kind "2" with types 5 and 6 thus shows only Facebook as bound. Kind "4" with the same two
    // shows both of its rows as unbound, as it has no Facebook row to mark.
    const std::vector<Case> cases = {
        {"2", Value(), {"facebook notbinded", "PhoneNumber notbinded", "Email notbinded"}},
        {"2", Value::array({bind(5), bind(6)}), {"facebook binded", "PhoneNumber notbinded", "Email notbinded"}},
        {"3", Value::array({bind(3), bind(4)}), {"PhoneNumber binded", "Email binded"}},
        {"4", Value::array({bind(6), bind(5)}), {"PhoneNumber notbinded", "Email notbinded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind + " " + c.binds.description());
        // Drops the login record of the case before, so that its bind list cannot count in this
        // one.
        plat::DefaultsStore::standard().remove("CurrentLoginInfo");
        signInAs(c.kind, c.binds);
        makeList();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(list->reloads(), c.binds.isNull() ? 0 : 1) << "no stored list, no reload";
        // The height does not follow the number of rows: it is the same for two rows as for three.
        EXPECT_DOUBLE_EQ(list->frame().size.height, 75 * cv::BQPublicFunction::proportion());
        // The next case adds a parent of its own to the root view.
        parent->removeFromSuperview();
    }
}

TEST_F(UserBindViewTest, ABoundRowOnlyDeselectsAndAnOpenOneOpensItsWindow)
{
    // Type 4 alone makes the phone row bound and leaves the email row open, so one list covers
    // both behaviours.
    signInAs("3", Value::array({bind(4)}));
    std::vector<std::string> opened;
    // These blocks refer to the test's local variables. The fixture's TearDown resets the makers,
    // so they are not left for the next test.
    cv::BQMemberCenterMakers::shared().bindEmail = [&](bool phoneBound) {
        opened.push_back(std::string("email, phone bound ") + (phoneBound ? "yes" : "no"));
        auto window = std::make_shared<plat::ui::View>();
        // The second member is a block the list runs after it has received the window, hence
        // "built" after the email entry.
        return cv::BQMemberCenterMakers::Window{window, [&] { opened.push_back("built"); }};
    };
    // Present only to be caught: "phone" would appear among the opened windows if the bound row
    // opened one.
    cv::BQMemberCenterMakers::shared().bindPhone = [&](bool) {
        opened.push_back("phone");
        return cv::BQMemberCenterMakers::Window{};
    };
    makeList();
    ASSERT_TRUE(driver->selectRow(list->contentView().get(), plat::ui::IndexPath{0, 0}));
    EXPECT_FALSE(list->contentView()->indexPathForSelectedRow());
    ASSERT_TRUE(driver->selectRow(list->contentView().get(), plat::ui::IndexPath{0, 1}));
    EXPECT_EQ(opened, (std::vector<std::string>{"email, phone bound yes", "built"}));
    // The window became the parent's last subview, placed over the list, and was given its width.
    EXPECT_EQ(parent->subviews().back()->frame().size.width, cv::BQViewLayoutConstraint::viewSize());
}

TEST_F(UserBindViewTest, AFacebookBindingStoresTheListAndMarksTheRow)
{
    // No bind list is stored, so the Facebook row starts as not bound and selecting it asks for
    // confirmation.
    signInAs("2");
    makeList();
    SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb-1"));
    publisher->script(kFacebookBind, reply("1000", Value::dict({{"data", Value::array({bind(5, "fb-1")})}})));
    ASSERT_TRUE(selectFacebook());
    confirmBinding();
    ASSERT_TRUE(waitFor([&] { return showsText("bindSuccess"); }));
    EXPECT_EQ(rows().at(0), "facebook binded");
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserBindInfo(), Value::array({bind(5, "fb-1")}));
    EXPECT_EQ(activities, (std::vector<std::string>{"26"}));
    // Bound now: selecting the row asks nothing.
    auto* done = driver->find<cv::BQAlertView>();
    // Closes the success alert and lets it fade before the row is selected again.
    ASSERT_TRUE(driver->tap(done->confirmlbutton().get())) << driver->lastRefusal();
    driver->advance(1);
    ASSERT_TRUE(selectFacebook()) << driver->lastRefusal();
    // Counts the confirmation question alone: result alerts are found as custom alerts too, so the
    // filter leaves them out.
    EXPECT_EQ(driver
                  ->findAll<cv::BQCustomAlertView>([](const cv::BQCustomAlertView& v) {
                      return dynamic_cast<const cv::BQAlertView*>(&v) == nullptr;
                  })
                  .size(),
              0u);
}

TEST_F(UserBindViewTest, FacebookBindingFailuresAreReportedByWhereTheyHappened)
{
    signInAs("2");
    makeList();

    // Empty data: reported as bound, yet the stored list and the row stay.
    SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb-1"));
    publisher->script(kFacebookBind, reply("1000", Value::dict({{"data", Value::array({})}})));
    ASSERT_TRUE(selectFacebook());
    confirmBinding();
    ASSERT_TRUE(waitFor([&] { return showsText("bindSuccess"); }));
    EXPECT_EQ(rows().at(0), "facebook notbinded");
    EXPECT_FALSE(BQUserInfoCenter::getCurrentUserBindInfo());

    // A refusal shows the server's message.
    SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb-1"));
    publisher->script(kFacebookBind, reply("2020"));
    // Starts the binding directly, without the row and its question, which the first part has
    // already gone through.
    list->facebookBind();
    ASSERT_TRUE(waitFor([&] { return showsText("said 2020\n(error:2142020)"); }));

    // The sign-in's own error.
    plat::Error failure;
    // Only the domain is set, so it must be enough by itself to choose the text shown.
    failure.domain = BQMemberCenterHandle::kFacebookSignInErrorDomain;
    SocialSignIn::scriptResult(SocialSignInResult::failed(failure));
    list->facebookBind();
    ASSERT_TRUE(waitFor([&] { return showsText("Facebook login fail"); }));

    // A cancel shows nothing more.
    const size_t shown = driver->findAll<cv::BQAlertView>().size();
    // No sign-in result is queued for this attempt, and it ends as a cancel. Alerts from the
    // earlier parts may still be up, so their number is compared instead of expecting none.
    list->facebookBind();
    driver->advance(0);
    EXPECT_EQ(driver->findAll<cv::BQAlertView>().size(), shown);

    // The request fails: the retry prompt, whose retry binds again.
    SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb-1"));
    publisher->script(kFacebookBind, PublisherReply::hangUp());
    publisher->script(kFacebookBind, PublisherReply::hangUp());
    list->facebookBind();
    cv::BQContactView* prompt = nullptr;
    // The assignment inside the condition keeps the prompt that ended the wait for the checks
    // below.
    ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<cv::BQContactView>()) != nullptr; }));
    const std::string title = prompt->titleLabel()->text();
    // Only the frame of the title is fixed: "(error:" at the start, 214 somewhere inside and
    // ")isNeedService" after it. The rest of the number is left open.
    EXPECT_EQ(title.rfind("(error:", 0), 0u) << title;
    EXPECT_NE(title.find("214"), std::string::npos) << title;
    EXPECT_NE(title.find(")isNeedService"), std::string::npos) << title;
    // Scripted before the tap, since the retry signs in anew. The different id shows that the last
    // request came from the retry and does not repeat the first one.
    SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb-2"));
    publisher->script(kFacebookBind, reply("1000", Value::dict({{"data", Value::array({bind(5, "fb-2")})}})));
    ASSERT_TRUE(driver->tap(prompt->retryButton().get())) << driver->lastRefusal();
    // Turns true only after the retry's reply, as the empty data, the refusal and the failures
    // before it bound nothing.
    ASSERT_TRUE(waitFor([&] { return list->isBindFB(); }));
    EXPECT_EQ(publisher->calls(kFacebookBind).back().field("fbid"), "fb-2");
}

} // namespace

namespace {

TEST_F(MemberCenterHandleTest, DebugLinesOfRepliesMaskTheSessionsSecrets)
{
    // Switched on in the stored defaults before the call, and removed again once the reply has
    // been heard, so that later tests do not inherit it.
    plat::DefaultsStore::standard().setBool(cv::BQDebugLog::kFlagKey, true);
    publisher->script(
        kPackages,
        reply("1000",
              Value::dict({{"data", Value::array({})}, {"token", "tok-secret"}, {"sessionid", "sess-secret"}})));
    cvtest::LogCapture log;
    bool heard = false;
    handle->getGamePackageCompleteFailure([&](const Value&) { heard = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return heard; }));
    plat::DefaultsStore::standard().remove(cv::BQDebugLog::kFlagKey);
    const std::string lines = log.all();
    // The method's heading has to be in the log first. Without it, an empty log would pass the two
    // checks for the secrets below.
    EXPECT_NE(lines.find("-[BQMemberCenterHandle getGamePackageComplete:failure:]:\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("tok-secret"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("sess-secret"), std::string::npos) << lines;
}

} // namespace

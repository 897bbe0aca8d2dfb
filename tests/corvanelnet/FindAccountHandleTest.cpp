// The account-recovery exchanges against the publisher on loopback: the call
// each method makes, what a success stores and records, and which requests
// a cancel silences.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Login/BQFindAccountHandle.h"
#include "LoginFixture.h"

using cv::BQFindAccountHandle;
using cv::BQRequest;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Holds one handle for each test. The scripted publisher, the recorded activities and the waiting
// come from LoginTest; a test scripts a reply for a path, calls the handle and waits until the
// Outcome has been filled.
class FindAccountHandleTest : public cvtest::LoginTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the handle lives only while the base is
        // ready.
        LoginTest::SetUp();
        handle = BQFindAccountHandle::create();
    }

    void TearDown() override
    {
        // Dropping the handle would not end its requests, since a request can outlive it, so they
        // are cancelled first.
        handle->cancelHandle();
        handle.reset();
        LoginTest::TearDown();
    }

    BQFindAccountHandle::Completion into(Outcome& outcome) { return completionInto(outcome); }

    // Returns at the first completion, so a test that expects exactly one has to check the count
    // itself.
    bool waitForCompletion(const Outcome& outcome)
    {
        return waitFor([&] { return outcome.completions > 0; });
    }

    std::shared_ptr<BQFindAccountHandle> handle;
};

// Pairs a call on the handle with a request built for the same exchange, so the tests can find the
// publisher's path without spelling it out.
struct Method {
    std::string name;
    BQRequest request; // of the same kind, for its path
    std::function<void(BQFindAccountHandle&, BQFindAccountHandle::Completion)> call;
    // The field carrying the typed code, or empty for none.
    std::string codeField;
};

// The order of the rows matters, because other tests pick them by index: 2 and 3 are the code
// checks, 4 the new password, 5 the guest check, 6 and 7 the guest recoveries. The e-mail recovery
// must also stay last, as one test reaches it through back().
std::vector<Method> methods()
{
    using H = BQFindAccountHandle;
    using C = H::Completion;
    // Only the path is taken from these requests, so single letters will do; the values that are
    // sent come from the lambdas.
    const std::string a = "a", b = "b", c = "c", d = "d", e = "e";
    return {
        {"phone code", BQRequest::mobileSMSRequestAreacode(a, b),
         [](H& h, C k) { h.getPhoneVerifyCoedeWithPhoneNumberAreacode(std::string("0912"), std::string("886"), k); },
         ""},
        {"e-mail code", BQRequest::verifyCodeForgetEmail(a),
         [](H& h, C k) { h.verifyCodeWithForgetEmail(std::string("amy@mail.com"), k); }, ""},
        {"phone code check", BQRequest::checkSMSCodeWithPhoneAndArea(a, b, c),
         [](H& h, C k) {
             h.checkPhoneVerifyCodeWithPhoneAndAreaCode(std::string("4711"), std::string("0912"), std::string("886"),
                                                        k);
         },
         "smscode"},
        {"e-mail code check", BQRequest::checkEmailCodeWithEmail(a, b),
         [](H& h, C k) { h.checkEmailVerifyCodeWithEmail(std::string("4711"), std::string("amy@mail.com"), k); },
         "mailcode"},
        {"new password", BQRequest::forgotPwdRequestPassWordValidCode(a, b, c),
         [](H& h, C k) {
             h.forgetAccountNamePasswordAndVerifyCode(std::string("0912"), std::string("new&pw"), std::string("4711"),
                                                      k);
         },
         "validCode"},
        {"guest check", BQRequest::checkUIDRequestAndRecoverCode(a, b),
         [](H& h, C k) { h.checkVisitorUIDAndRecoverCode(std::string("u1"), std::string("r1"), k); }, ""},
        {"guest by phone", BQRequest::forgotNMobileBindRequestUidRandomPwdPhoneNumberPassWord(a, b, c, d, e),
         [](H& h, C k) {
             h.visitorRecoverWithUIDPhone(std::string("u1"), std::string("r1"), std::string("4711"),
                                          std::string("0912"), std::string("new&pw"), k);
         },
         "smscode"},
        {"guest by e-mail", BQRequest::forgotNEmailBindRequestUidRandomPwdEmailPassWord(a, b, c, d, e),
         [](H& h, C k) {
             // The password holds an ampersand, which would end a form field early if it were sent
             // unescaped. The first test reads it back whole from this call.
             h.visitorRecoverWithUIDEmail(std::string("u1"), std::string("r1"), std::string("4711"),
                                          std::string("amy@mail.com"), std::string("new&pw"), k);
         },
         ""},
    };
}

TEST_F(FindAccountHandleTest, EachMethodSendsItsCallAndPassesARefusalOnUnchanged)
{
    for (const Method& method : methods()) {
        SCOPED_TRACE(method.name);
        const std::string where = path(method.request);
        const Value refusal = Value::dict({{"code", "2001"}, {"message", "no"}});
        publisher->scriptJson(where, refusal);
        // Counting from before the call makes the check mean one new request, whatever the path
        // has already received.
        const size_t before = publisher->calls(where).size();
        Outcome outcome;
        method.call(*handle, into(outcome));
        ASSERT_TRUE(waitForCompletion(outcome));
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_EQ(publisher->calls(where).size(), before + 1);
        const cvtest::PublisherCall call = publisher->calls(where).back();
        // Four rows name a field: the same 4711 is expected under smscode, mailcode or validCode,
        // depending on the call.
        if (!method.codeField.empty()) {
            EXPECT_EQ(call.field(method.codeField), "4711");
        }
        EXPECT_EQ(outcome.completions, 1);
        ASSERT_TRUE(outcome.reply);
        EXPECT_EQ(*outcome.reply->findString("code"), "2001");
    }
    // A refusal stores and records nothing.
    EXPECT_TRUE(activities.empty());
    // Nothing in this test sets bind data, so it relies on the store being empty at the start.
    EXPECT_FALSE(BQUserInfoCenter::getRecoverBindData());
    // The e-mail recovery carries no code at all.
    const auto byEmail = publisher->calls(path(methods().back().request));
    ASSERT_EQ(byEmail.size(), 1u);
    for (const char* field : {"smscode", "mailcode", "validCode", "code"}) {
        // The marker tells a field that was not sent from one that was sent empty.
        EXPECT_EQ(byEmail[0].field(field), "<absent>") << field;
    }
    EXPECT_EQ(byEmail[0].field("password"), "new&pw"); // one intact field
}

TEST_F(FindAccountHandleTest, SuccessfulRecoveriesAndResetsAreKeptAndRecorded)
{
    const Value binds = Value::array({Value::dict({{"type", "4"}, {"username", "0912"}})});
    struct Case {
        std::string name;
        size_t method; // into methods()
        Value reply;
        // An empty optional stands for no bind data. Starting most cases from old data lets the
        // test tell replaced, cleared and untouched apart.
        std::optional<Value> storedBefore;
        std::optional<Value> storedAfter;
        std::vector<std::string> activities;
    };
    const Value old = Value::dict({{"old", "1"}});
    // Only a successful recovery touches the store: with data it replaces what was there, without
    // data it clears it, so old becomes empty. The refused recovery brings binds as well, yet old
    // stays. The guest check succeeds with data but neither stores nor records. A recovery records
    // "7", a new password "6".
    const std::vector<Case> cases = {
        {"phone recovery with binds", 6, success({{"data", binds}}), old, binds, {"7"}},
        {"e-mail recovery with binds", 7, success({{"data", binds}}), std::nullopt, binds, {"7"}},
        {"recovery without data", 6, success({}), old, std::nullopt, {"7"}},
        {"e-mail recovery without data", 7, success({}), old, std::nullopt, {"7"}},
        {"recovery refused", 6, Value::dict({{"code", "2004"}, {"data", binds}}), old, old, {}},
        {"new password", 4, success({}), old, old, {"6"}},
        {"new password refused", 4, Value::dict({{"code", "2007"}}), old, old, {}},
        {"guest check", 5, success({{"data", binds}}), old, old, {}},
    };
    const std::vector<Method> all = methods();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store and the activities outlast a pass of the loop, so both are reset before each
        // call.
        BQUserInfoCenter::setRecoverBindData(c.storedBefore);
        activities.clear();
        publisher->scriptJson(path(all[c.method].request), c.reply);
        Outcome outcome;
        all[c.method].call(*handle, into(outcome));
        ASSERT_TRUE(waitForCompletion(outcome));
        // There is no further wait after the completion, so storing and recording must be finished
        // by then.
        EXPECT_EQ(BQUserInfoCenter::getRecoverBindData(), c.storedAfter);
        EXPECT_EQ(activities, c.activities);
        ASSERT_TRUE(outcome.reply);
        EXPECT_EQ(*outcome.reply->findString("code"), *c.reply.findString("code"));
        EXPECT_EQ(outcome.reply->find("data") != nullptr, c.reply.find("data") != nullptr);
    }
}

TEST_F(FindAccountHandleTest, ANewPasswordWithoutACompletionStillRecords)
{
    const Method reset = methods()[4];
    publisher->scriptJson(path(reset.request), success({}));
    reset.call(*handle, nullptr);
    // With no completion to wait for, the end of the request is the signal. The pointer is weak
    // because a shared one would itself keep the request alive and the wait could not succeed.
    std::weak_ptr<cv::BQURLSession> request = handle->findAccountSession();
    handle.reset(); // the request outlives its handle
    // TearDown calls cancelHandle without a null check, so a handle has to be there again.
    handle = BQFindAccountHandle::create();
    EXPECT_TRUE(runUntilGone(request));
    EXPECT_EQ(activities, std::vector<std::string>{"6"});
}

TEST_F(FindAccountHandleTest, CancelSilencesTheKeptRequestsButNotTheCodeChecks)
{
    // Nothing to cancel yet.
    handle->cancelHandle();
    EXPECT_TRUE(publisher->calls().empty());

    const std::vector<Method> all = methods();
    std::vector<std::weak_ptr<cv::BQURLSession>> kept;
    // Given its full size up front, because the completions refer to the elements and growing the
    // vector would move them.
    std::vector<Outcome> outcomes(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // The two code checks are answered; the other six requests stall, so they are still open
        // when the cancel comes.
        const bool checksCode = i == 2 || i == 3;
        publisher->script(path(all[i].request),
                          checksCode ? PublisherReply::json(success({})) : PublisherReply::stall());
        all[i].call(*handle, into(outcomes[i]));
    }
    // These are the sessions of the six stalled requests. Weak copies are taken before the cancel,
    // which empties the handle's own pointers.
    for (const auto* slot :
         {&handle->phoneVerifySession(), &handle->emailVerifySession(), &handle->findAccountSession(),
          &handle->checkRecoverSession(), &handle->recoverEmailSession(), &handle->recoverPhoneSession()}) {
        ASSERT_TRUE(*slot);
        kept.push_back(*slot);
    }
    handle->cancelHandle();
    EXPECT_FALSE(handle->phoneVerifySession());
    EXPECT_FALSE(handle->recoverPhoneSession());
    ASSERT_TRUE(waitFor([&] { return outcomes[2].completions > 0 && outcomes[3].completions > 0; }));
    // Waiting until the cancelled requests are gone gives a late completion its chance to show, so
    // the zero counts below mean something.
    for (const auto& request : kept) {
        EXPECT_TRUE(runUntilGone(request));
    }
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(outcomes[i].completions, i == 2 || i == 3 ? 1 : 0) << all[i].name;
    }
    EXPECT_TRUE(activities.empty());
}

// A second call must not cancel the first one while it is open. Each call has its own Outcome, so
// two completions of one request could not pass for one of each.
TEST_F(FindAccountHandleTest, TwoRequestsOfOneKindBothComplete)
{
    const Method check = methods()[5];
    // Two replies are queued on one path. Which request receives which is left unchecked, so the
    // test does not depend on their order.
    publisher->scriptJson(path(check.request), success({{"n", "1"}}));
    publisher->scriptJson(path(check.request), success({{"n", "2"}}));
    Outcome first, second;
    check.call(*handle, into(first));
    check.call(*handle, into(second));
    ASSERT_TRUE(waitFor([&] { return first.completions > 0 && second.completions > 0; }));
    EXPECT_EQ(first.completions, 1);
    EXPECT_EQ(second.completions, 1);
}

} // namespace

// The studio's SDK layer: the sign-in check and the purchase at the studio's
// HTTPS API (fake, on loopback), what the delegates hear, the form encoding,
// the analytics fan-out, the configuration file and the spinner.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CapturedLines.h"
#include "Core/CVJson.h"
#include "Network/BQAnswerLimits.h"
#include "ShellTestSupport.h"
#include "StudioTestSupport.h"
#include "plat/Log.h"
#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace {

using shelltest::LogLines;
using shelltest::ShellSandbox;
using studiotest::FakeStudioApi;
using studiotest::json;
using studiotest::StudioFacade;

// Every delegate call as a line, in order.
class Heard : public YKSDKDelegate {
public:
    // Uses the value's printed description, which for an empty dictionary holds a line break:
    // LogoutAnswersAtOnceAndLeavesThePublisherSignedIn expects "{\n}".
    void onInitSuccess(const plat::Value& info) override { lines.push_back("initSuccess " + info.description()); }
    void onLoginSuccess(const plat::Value& info) override
    {
        // Written as JSON so that a test can compare the whole answer as one text; "?" stands for
        // a value that cannot be written as JSON.
        lines.push_back("loginSuccess " + cv::writeJson(info).value_or("?"));
    }
    void onLoginFailed(const std::string& message) override { lines.push_back("loginFailed " + message); }
    void onLogout(const std::string& message) override { lines.push_back("logout " + message); }
    void onPaySuccess(const std::string& message) override { lines.push_back("paySuccess " + message); }
    void onPayFailed(const std::optional<std::string>& message) override
    {
        // Keeps a failure without a message apart from one whose message is empty. A refused order
        // with no Message gives "(nothing)".
        lines.push_back("payFailed " + (message ? *message : std::string("(nothing)")));
    }
    std::vector<std::string> lines;
};

// Fixture that puts a fake on both sides of the SDK layer. The test calls YKSDK, which asks the
// facade in the publisher's place; the facade's answer leads to a request at the fake studio
// server, and the verdict ends up in heard. A test therefore prepares the server's reply first,
// acts, and then reads heard, facade.calls or the log.
class StudioSdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PublisherFacade::setInstance(&facade);
        YKSDK::setInitDelegate(heard);
        YKSDK::setLoginDelegate(heard);
        YKSDK::setPayDelegate(heard);
        // The app id and advertising source that the request tests expect to find in the forms
        // sent to the studio.
        studiotest::writeYkConf({{"ykAppID", "app-7"}, {"ykAdSrc", "src-1"}});
    }
    // The limits are static and would outlive the test, so the small ones set by
    // TheStudiosAnswersAreBoundedAsThePublishersJsonCalls are undone here.
    void TearDown() override { YKStudioRequest::resetReplyLimits(); }

    // Signs in with the record and waits for the studio's answer.
    void signIn(const plat::Value& record)
    {
        YKSDK::login();
        // YKSDK::login() leaves its callback in the facade. Calling that callback plays the
        // publisher's part: a record and an empty error mean that the player signed in.
        ASSERT_TRUE(facade.login);
        facade.login(record, plat::Value());
        ASSERT_TRUE(api.waitForRequests(api.requests().size() + 1));
    }
    void pay(const YKPayInfo& info)
    {
        // Counted before the purchase starts, so a request that arrives before the wait begins
        // still counts.
        const size_t before = api.requests().size();
        YKSDK::pay(info);
        ASSERT_TRUE(api.waitForRequests(before + 1));
    }

    ShellSandbox sandbox;
    LogLines log;
    FakeStudioApi api;
    StudioFacade facade;
    // This pointer is what keeps the delegate alive; the SDK does not, as
    // WithoutADelegateNothingIsSent shows by letting go of it.
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    // The session id and token are sent to the studio. The user id is not: it comes back to the
    // delegate as UserId, next to the studio's token.
    const plat::Value record = plat::Value::dict({{"sessionid", "sess-1"}, {"token", "tok-1"}, {"userid", "u1"}});
};

TEST_F(StudioSdkTest, SignInSendsTheRecordToTheStudioAndReportsItsVerdict)
{
    // Code 0 is a success both as a number and as text. Any other answer under status 200 gives
    // its Message, or a fixed text if it has none, and a success without a token is a failure of
    // its own. With a bad status the body is not believed, even one that reads as a success, and
    // the delegate hears nothing.
    const struct {
        int status;
        const char* body;
        std::vector<std::string> heard;
    } cases[] = {
        {200, R"({"Code":0,"Data":{"Token":"T9"}})", {R"(loginSuccess {"Token":"T9","UserId":"u1"})"}},
        {200, R"({"Code":"0","Data":{"Token":"T9"}})", {R"(loginSuccess {"Token":"T9","UserId":"u1"})"}},
        {200, R"({"Code":3,"Message":"expired"})", {"loginFailed expired"}},
        {200, R"({"Code":3})", {"loginFailed 失败"}},
        {200, R"({"Message":"no code"})", {"loginFailed no code"}},
        {200, R"({"Code":"abc"})", {"loginFailed 失败"}},
        {200, "<html>busy</html>", {"loginFailed 失败"}},
        {200, R"({"Code":0,"Data":{}})", {"loginFailed The studio's reply has no token"}},
        {404, R"({"Code":0,"Data":{"Token":"T9"}})", {}},
        {500, "", {}},
    };
    for (const auto& c : cases) {
        heard->lines.clear();
        api.reply(studiotest::kVerify, json(c.status, c.body));
        signIn(record);
        EXPECT_EQ(heard->lines, c.heard) << c.body;
    }
    // Every request carried the app id and the record's session as JSON.
    for (const studiotest::Form& form : api.forms(studiotest::kVerify)) {
        EXPECT_EQ(form.at("AppId"), "app-7");
        // Compared as parsed values, so the order of the keys in the JSON text does not matter.
        EXPECT_EQ(cv::parseJson(form.at("LoginInfo")),
                  std::optional<plat::Value>(plat::Value::dict({{"sessionid", "sess-1"}, {"token", "tok-1"}})));
        // Exactly two fields, so anything further sent along, such as the user id, would fail
        // here.
        EXPECT_EQ(form.size(), 2u);
    }
    // Nothing secret reached the log.
    for (const char* secret : {"sess-1", "tok-1", "T9"}) {
        EXPECT_FALSE(LogLines::anyContains(secret)) << secret;
    }
    // Shows that the requests did write to the log, without which the searches for secrets above
    // would pass on an empty one.
    EXPECT_TRUE(LogLines::anyContains("request:https://"));
}

// A failed check never leaves the player without a screen: whatever the
// delegate hears (nothing, for a bad status), the publisher's prompt says so,
// and its button signs out of the publisher and opens its sign-in again.
TEST_F(StudioSdkTest, AFailedCheckPromptsThePlayerAndItsButtonOpensTheSignInAgain)
{
    const char* const generic = "The sign-in could not be checked. Please try again.";
    // The studio's own message is shown when the reply has one and the status is good. In the
    // other failures the general text stands in, as in the last row, where a status of 500 keeps
    // "not shown" from the player.
    const struct {
        int status;
        const char* body;
        std::string prompt; // empty: no prompt
    } cases[] = {
        {200, R"({"Code":0,"Data":{"Token":"T9"}})", ""},
        {200, R"({"Code":3,"Message":"expired"})", "signInFailure expired"},
        {200, R"({"Code":3})", std::string("signInFailure ") + generic},
        {200, "<html>busy</html>", std::string("signInFailure ") + generic},
        {200, R"({"Code":0,"Data":{}})", std::string("signInFailure ") + generic},
        {500, R"({"Code":3,"Message":"not shown"})", std::string("signInFailure ") + generic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        facade.calls.clear();
        // Emptied so that a callback left by the row before cannot be mistaken for one set by this
        // row.
        facade.dismissSignInFailure = nullptr;
        api.reply(studiotest::kVerify, json(c.status, c.body));
        signIn(record);
        if (c.prompt.empty()) {
            // After a good check the sign-in itself is the one call the publisher saw.
            EXPECT_EQ(facade.calls, std::vector<std::string>{"login"});
            continue;
        }
        EXPECT_EQ(facade.calls, (std::vector<std::string>{"login", c.prompt}));
        ASSERT_TRUE(facade.dismissSignInFailure);
        // Stands for the player pressing the prompt's button.
        facade.dismissSignInFailure();
        // The list has grown since the comparison above: the button adds a sign-out followed by a
        // new sign-in, in that order.
        EXPECT_EQ(facade.calls, (std::vector<std::string>{"login", c.prompt, "logout", "login"}));
    }
}

TEST_F(StudioSdkTest, ASignInTheStudioCannotCheckFailsWithoutARequest)
{
    const plat::Value error =
        plat::Value::dict({{"domain", "corvanel"}, {"code", 7}, {"NSLocalizedDescription", "closed by the player"}});
    // With an error, its description is reported, or its domain and code when it has none. Without
    // an error the record must hold all three values as text: the third row has no user id, and
    // the fourth has the number 5 for its token, which counts as lacking.
    const struct {
        plat::Value record;
        plat::Value error;
        const char* heard;
    } cases[] = {
        {plat::Value(), error, "loginFailed closed by the player"},
        {plat::Value(), plat::Value::dict({{"domain", "corvanel"}, {"code", 7}}),
         "loginFailed Error Domain=corvanel Code=7"},
        {plat::Value::dict({{"sessionid", "s"}, {"token", "t"}}), plat::Value(),
         "loginFailed The sign-in record lacks its session id, token or user id"},
        {plat::Value::dict({{"sessionid", "s"}, {"token", 5}, {"userid", "u"}}), plat::Value(),
         "loginFailed The sign-in record lacks its session id, token or user id"},
    };
    for (const auto& c : cases) {
        heard->lines.clear();
        YKSDK::login();
        // Calls the callback directly and not through signIn(), which would wait for a request
        // that must not come.
        facade.login(c.record, c.error);
        EXPECT_EQ(heard->lines, std::vector<std::string>{c.heard});
    }
    // The configuration is read again at the next sign-in, so writing it without an app id is
    // enough to reach this failure.
    studiotest::writeYkConf({});
    heard->lines.clear();
    YKSDK::login();
    facade.login(record, plat::Value());
    EXPECT_EQ(heard->lines, std::vector<std::string>{"loginFailed ykConf has no ykAppID"});
    // Checked once at the end, which covers the rows above as well as the sign-in without an app
    // id.
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(StudioSdkTest, TransportFailuresReachTheDelegateWithTheirDescription)
{
    fw::test::ServerResponse hangUp;
    hangUp.hangUp = true;
    // Ten bytes more than the largest reply allowed, all spaces, so the size is what ends the call
    // and not the content.
    fw::test::ServerResponse huge = json(200, std::string(YKStudioRequest::kMaxReplyBytes + 10, ' '));
    for (const fw::test::ServerResponse& response : {hangUp, huge}) {
        heard->lines.clear();
        api.reply(studiotest::kVerify, response);
        YKSDK::login();
        facade.login(record, plat::Value());
        // The callbacks arrive through the main loop, so it has to be run until the delegate hears
        // something; 20 seconds is the most the test waits.
        ASSERT_TRUE(plat::MainLoop::runUntil([&] { return !heard->lines.empty(); }, 20.0));
        ASSERT_EQ(heard->lines.size(), 1u);
        // rfind with position 0 looks at the start of the text alone, which makes this a test for
        // a prefix.
        EXPECT_EQ(heard->lines[0].rfind("loginFailed ", 0), 0u);
        // The wording depends on the failure, so the test asks only that some description follows
        // the prefix.
        EXPECT_GT(heard->lines[0].size(), std::string("loginFailed ").size());
        // The player is told too.
        EXPECT_EQ(facade.calls.back(), "signInFailure The sign-in could not be checked. Please try again.");
    }
}

// The studio's answers have the bounds of the publisher's JSON calls; a
// trickle or an oversized answer under a small bound ends the sign-in at
// once, the transfer stopping by itself (the server holds back the rest),
// with one failure line naming the server.
TEST_F(StudioSdkTest, TheStudiosAnswersAreBoundedAsThePublishersJsonCalls)
{
    // The limits are compared with the shared constants and then with plain numbers, 1 << 20 being
    // 1048576 bytes. The first notices the two sets of limits drifting apart, the second a change
    // made to both.
    EXPECT_EQ(YKStudioRequest::maximumReplyBytes(), cv::BQAnswerLimits::kReplyBytes);
    EXPECT_EQ(YKStudioRequest::maximumReplyBytes(), 1 << 20);
    EXPECT_EQ(YKStudioRequest::replyDeadline(), cv::BQAnswerLimits::kReplySeconds);
    EXPECT_EQ(YKStudioRequest::replyDeadline(), 60.0);

    // Only the trickle, which never ends, has a short deadline: the oversized
    // answer must end at its bound however loaded the machine.
    fw::test::ServerResponse trickle = json(200, std::string(1000, ' '));
    trickle.pauseGate = std::make_shared<fw::test::Gate>(); // opens when the server stops
    // Ten of the 1000 bytes arrive and the rest are held back. That is far below the 4096 allowed,
    // so the deadline is what has to end this call.
    trickle.pauseAfterBodyBytes = 10;
    fw::test::ServerResponse oversized = json(200, std::string(64 * 1024, ' '));
    oversized.pauseGate = std::make_shared<fw::test::Gate>();
    // The server stops after 16384 of 65536 bytes. That is already past the bound of 4096, so the
    // call must end although the answer is never completed.
    oversized.pauseAfterBodyBytes = 16 * 1024;
    const struct {
        const char* name;
        double deadline;
        fw::test::ServerResponse response;
        std::string failure;
    } rows[] = {
        {"a trickle", 1.0, trickle, "The request timed out. (NSURLErrorDomain -1001)"},
        {"an oversized answer", cv::BQAnswerLimits::kReplySeconds, oversized,
         "The studio's reply is larger than 4096 bytes (NSURLErrorDomain -1103)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        YKStudioRequest::setReplyLimits(4096, row.deadline);
        heard->lines.clear();
        // The captured lines are shared and returned by reference; they are emptied so that the
        // count below concerns this row alone.
        LogLines::lines().clear();
        api.reply(studiotest::kVerify, row.response);
        YKSDK::login();
        facade.login(record, plat::Value());
        // Waits 20 seconds longer than the row's own deadline, so that the request has time to
        // give up before the test does.
        ASSERT_TRUE(plat::MainLoop::runUntil([&] { return !heard->lines.empty(); }, row.deadline + 20.0));
        EXPECT_EQ(heard->lines[0].rfind("loginFailed ", 0), 0u) << heard->lines[0];
        int failures = 0;
        for (const std::string& line : LogLines::lines()) {
            failures += line.rfind("YKStudioRequest: ", 0) == 0 ? 1 : 0;
        }
        // Counts the failure lines of whatever wording, while the check below asks for the exact
        // one: together they rule out a second, different report.
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(
            LogLines::count("YKStudioRequest: the sign-in check call failed: " + row.failure + " from " + api.base()),
            1);
    }
}

// Every studio call that does not succeed logs one line: the call, what went
// wrong and the server, never the path, the studio's message or a secret.
TEST_F(StudioSdkTest, EveryUnsuccessfulStudioCallLogsOneLine)
{
    fw::test::ServerResponse hangUp;
    hangUp.hangUp = true;
    // path is where the fake server gets its reply, and encodedPath is what the program posts to;
    // a row has to name the same call in both.
    const struct {
        const char* path;
        const char* encodedPath;
        fw::test::ServerResponse response;
        std::string failure; // empty: the call succeeds
    } rows[] = {
        {studiotest::kOrderId, YKStudioRequest::kOrderIdPath, json(500, R"({"Code":0,"Message":"busy"})"),
         "the order id call failed: answered HTTP 500"},
        {studiotest::kVerify, YKStudioRequest::kVerifyPath, json(500, "oops"),
         "the sign-in check call failed: answered HTTP 500"},
        {studiotest::kOrderId, YKStudioRequest::kOrderIdPath, json(200, R"({"Code":4,"Message":"sold out"})"),
         "the order id call failed: refused with Code 4"},
        {studiotest::kVerify, YKStudioRequest::kVerifyPath, json(200, "<html>busy</html>"),
         "the sign-in check call failed: answered HTTP 200 without a JSON object"},
        {studiotest::kGameInfo, YKStudioRequest::kGameInfoPath, hangUp,
         "the player information call failed: The network connection was lost. (NSURLErrorDomain -1005)"},
        {studiotest::kOrderId, YKStudioRequest::kOrderIdPath, json(200, R"({"Code":0,"Data":{}})"), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failure);
        LogLines::lines().clear();
        api.reply(row.path, row.response);
        bool answered = false;
        YKStudioRequest::post(row.encodedPath, {{"LoginInfo", "tok-1"}},
                              [&](const YKStudioReply&) { answered = true; });
        ASSERT_TRUE(plat::MainLoop::runUntil([&] { return answered; }, 20.0));
        std::vector<std::string> failures;
        for (const std::string& line : LogLines::lines()) {
            if (line.rfind("YKStudioRequest: ", 0) == 0) {
                failures.push_back(line);
            }
        }
        // The row that succeeds ends here: a good call writes no such line.
        if (row.failure.empty()) {
            EXPECT_TRUE(failures.empty());
            continue;
        }
        ASSERT_EQ(failures.size(), 1u);
        // Compared as a whole, so a path or a studio message such as "busy" or "sold out" added to
        // the line would fail the test.
        EXPECT_EQ(failures[0], "YKStudioRequest: " + row.failure + " from " + api.base());
    }
}

// A redirect on the studio's server is followed; one to another server is
// refused before the session id and token go there, with one log line.
TEST_F(StudioSdkTest, TheSignInCheckFollowsARedirectOnTheStudiosServerOnly)
{
    // Its certificate comes from the same authority as the fake studio's, so a refusal is due to
    // the redirect rule and not to a certificate that is not accepted.
    fw::test::LoopbackServer otherPort(api.authority().issueForLoopback());
    fw::test::LoopbackServer plain;
    // Both servers would answer with a good sign-in. Had the redirect been followed, the delegate
    // would hear a success and the request counts below would not be zero.
    for (fw::test::LoopbackServer* other : {&otherPort, &plain}) {
        other->route(studiotest::kVerify,
                     [](const fw::test::ServerRequest&) { return json(200, R"({"Code":0,"Data":{"Token":"T9"}})"); });
    }
    api.reply("/API/moved", json(200, R"({"Code":0,"Data":{"Token":"T9"}})"));
    const struct {
        const char* name;
        std::string location;
        std::string refused; // as the log line names the server; empty when followed
    } rows[] = {
        {"the studio's server", "/API/moved", ""},
        {"another port", otherPort.url(studiotest::kVerify), "https://127.0.0.1:" + std::to_string(otherPort.port())},
        {"into the clear", plain.url(studiotest::kVerify), "http://127.0.0.1:" + std::to_string(plain.port())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        heard->lines.clear();
        // Status 307 keeps the method and the body, so following it sends the same form, session
        // id and token included, to the new address.
        api.reply(studiotest::kVerify, fw::test::ServerResponse::redirect(307, row.location));
        fw::test::CapturedLines lines;
        plat::setLogSink([&lines](const std::string& line) { lines.add(line); });
        YKSDK::login();
        facade.login(record, plat::Value());
        const bool ended = plat::MainLoop::runUntil([&] { return !heard->lines.empty(); }, 20.0);
        // The sink refers to lines, so it is removed before the assertion, which could otherwise
        // leave the test with the sink still set.
        plat::setLogSink(nullptr);
        ASSERT_TRUE(ended);
        if (row.refused.empty()) {
            EXPECT_EQ(heard->lines, std::vector<std::string>{R"(loginSuccess {"Token":"T9","UserId":"u1"})"});
            // The form arrived at the new path with its content unchanged.
            EXPECT_EQ(api.forms("/API/moved").back().at("LoginInfo"), R"({"sessionid":"sess-1","token":"tok-1"})");
            EXPECT_TRUE(lines.empty()) << lines.joined();
            continue;
        }
        EXPECT_EQ(heard->lines[0].rfind("loginFailed ", 0), 0u) << heard->lines[0];
        // Neither server was reached at all, so the refusal came before a request was sent and not
        // after an answer.
        EXPECT_EQ(otherPort.requestCount() + plain.requestCount(), 0u);
        EXPECT_EQ(lines.countContaining("refused a redirect from " + api.base() + " to " + row.refused + ": "), 1u)
            << lines.joined();
        // The refusal is the one line in the whole log, so the failed sign-in that follows from it
        // is not reported a second time.
        EXPECT_EQ(lines.size(), 1u) << lines.joined();
    }
}

TEST_F(StudioSdkTest, AnAddressThatIsNotHttpsIsNeverUsed)
{
    YKStudioRequest::setBaseAddress("http://127.0.0.1:9");
    YKSDK::login();
    facade.login(record, plat::Value());
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return !heard->lines.empty(); }, 20.0));
    EXPECT_EQ(heard->lines, std::vector<std::string>{"loginFailed The studio's address is not https"});
}

// The studio's address: the one the program was given, else the game
// folder's, else the build's.
TEST_F(StudioSdkTest, TheStudioAddressIsTheProgramsTheGameFoldersOrTheBuilds)
{
    // An address given to the program comes before the others, so it is cleared first. The steps
    // below then add the sources from the weakest to the strongest, leaving the weaker ones in
    // place, so that each result shows which one wins.
    YKStudioRequest::clearBaseAddress();
    studiotest::writeYkConf({{"ykAppID", "app-7"}});
    EXPECT_EQ(YKStudioRequest::baseAddress(), AppBuildSettings::studioApiBase());
    studiotest::writeYkConf({{"ykAppID", "app-7"}, {YKStudioRequest::kBaseAddressKey, "https://studio.example:8443"}});
    EXPECT_EQ(YKStudioRequest::baseAddress(), "https://studio.example:8443");
    YKStudioRequest::setBaseAddress("https://127.0.0.1:9");
    EXPECT_EQ(YKStudioRequest::baseAddress(), "https://127.0.0.1:9");
}

TEST_F(StudioSdkTest, PurchaseRunsOrderIdServerCheckAndStoreInOrder)
{
    const plat::Value closed = plat::Value::dict({{"domain", "corvanel"}, {"code", 1}});
    const plat::Value bought = plat::Value::dict({{"code", 1000}});
    // A purchase stops at the first step that fails, as the calls show: a refused order gets no
    // further than the event, and an error from the server check keeps the store from being asked.
    // An error from the check or the store tells the delegate nothing. A store result succeeds
    // with code 1000, as a number or as text; code 0 gives "Failed".
    const struct {
        const char* orderReply;
        plat::Value checkError;
        plat::Value storeResult;
        plat::Value storeError;
        std::vector<std::string> calls;
        std::vector<std::string> heard;
    } cases[] = {
        {R"({"Code":0,"Data":{"OrderId":"o-9","SdkUserId":"sdk-3"}})",
         plat::Value(),
         bought,
         plat::Value(),
         {"event enter_payment", "checkServer 12", "store gem6"},
         {"paySuccess Success"}},
        {R"({"Code":"0","Data":{}})",
         plat::Value(),
         plat::Value::dict({{"code", "1000"}}),
         plat::Value(),
         {"event enter_payment", "checkServer 12", "store gem6"},
         {"paySuccess Success"}},
        {R"({"Code":0,"Data":{}})",
         plat::Value(),
         plat::Value::dict({{"code", 0}}),
         plat::Value(),
         {"event enter_payment", "checkServer 12", "store gem6"},
         {"payFailed Failed"}},
        {R"({"Code":0,"Data":{}})",
         plat::Value(),
         plat::Value(),
         closed,
         {"event enter_payment", "checkServer 12", "store gem6"},
         {}},
        {R"({"Code":0,"Data":{}})", closed, bought, plat::Value(), {"event enter_payment", "checkServer 12"}, {}},
        {R"({"Code":4,"Message":"sold out"})",
         plat::Value(),
         bought,
         plat::Value(),
         {"event enter_payment"},
         {"payFailed sold out"}},
        {R"({"Code":4})", plat::Value(), bought, plat::Value(), {"event enter_payment"}, {"payFailed (nothing)"}},
    };
    YKPayInfo info;
    info.productID = "gem6";
    info.serverID = "12";
    info.amount = 6.0;
    for (const auto& c : cases) {
        facade.calls.clear();
        heard->lines.clear();
        // The facade answers with these values during the purchase, so they have to be in place
        // before pay().
        facade.checkError = c.checkError;
        facade.storeResult = c.storeResult;
        facade.storeError = c.storeError;
        api.reply(studiotest::kOrderId, json(200, c.orderReply));
        pay(info);
        EXPECT_EQ(facade.calls, c.calls) << c.orderReply;
        EXPECT_EQ(heard->lines, c.heard) << c.orderReply;
    }
    // The order reply's ids went to the payment-start event.
    const std::vector<plat::OutsideCall> attribution = plat::OutsideClients::calls(plat::OutsideClient::Attribution);
    ASSERT_FALSE(attribution.empty());
    EXPECT_EQ(attribution[1].call, "paymentStarted");
    // info has no order id of its own, so "o-9" can only have come from the studio's reply in the
    // first row; the amount is the one the game gave.
    EXPECT_EQ(
        attribution[1].values,
        plat::Value::dict({{"orderID", "o-9"}, {"paymentType", "unknown"}, {"currencyType", "USD"}, {"amount", 6.0}}));
}

TEST_F(StudioSdkTest, TheOrderRequestCarriesTheNineFieldsWithExtraInfoFallingBackToTheOrder)
{
    // A given ExtraInfo is sent as it is, and without one the order id takes its place. When both
    // are missing the two fields are still sent, with empty text.
    const struct {
        std::optional<std::string> extraInfo;
        std::optional<std::string> orderID;
        const char* sentExtra;
        const char* sentOrder;
    } cases[] = {
        {std::string("x-1"), std::string("o-1"), "x-1", "o-1"},
        {std::nullopt, std::string("o-1"), "o-1", "o-1"},
        {std::nullopt, std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        YKPayInfo info;
        info.extraInfo = c.extraInfo;
        info.orderID = c.orderID;
        info.userID = "u1";
        info.productID = "gem6";
        info.roleID = "r5";
        info.serverID = "12";
        info.amount = 0.99;
        pay(info);
        const studiotest::Form form = api.forms(studiotest::kOrderId).back();
        // The form is compared whole, so a tenth field fails as surely as a missing one. AppId and
        // AdSrc come from the configuration written in SetUp(), the others from the purchase.
        EXPECT_EQ(form, (studiotest::Form{{"AppId", "app-7"},
                                          {"UserId", "u1"},
                                          {"ProductId", "gem6"},
                                          {"ExtraInfo", c.sentExtra},
                                          {"OrderId", c.sentOrder},
                                          {"PlayerId", "r5"},
                                          {"ServerId", "12"},
                                          {"ChargeMoney", "0.99"},
                                          {"AdSrc", "src-1"}}));
    }
}

TEST_F(StudioSdkTest, ReservedCharactersArriveIntactOverHttps)
{
    // Holds the characters that have a meaning in a form, "&", "=", "+" and "%", along with a
    // space and a letter that takes two bytes in UTF-8. An "&" sent as it is would end the field
    // early, and a bare "+" would be read as a space.
    const std::string name = "a&b=c+d e%f/ü";
    YKRoleEventInfo role;
    role.roleName = name;
    role.roleID = "=&";
    YKSDK::shareInstance().onEvent("NameChanged", role);
    ASSERT_TRUE(api.waitForRequests(1));
    const fw::test::ServerRequest request = api.requests().back();
    EXPECT_TRUE(request.secure);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    const studiotest::Form form = studiotest::decodeForm(request.body);
    EXPECT_EQ(form.at("Name"), name);
    EXPECT_EQ(form.at("PlayerId"), "=&");
    // The role's id is "=&", so a separator that slipped through unencoded could also show as a
    // wrong number of fields.
    EXPECT_EQ(form.size(), 8u);
}

TEST_F(StudioSdkTest, FieldsTurnNumbersIntoTheirShortestText)
{
    const struct {
        plat::Value value;
        const char* text;
    } cases[] = {{6.0, "6"}, {0.99, "0.99"}, {12, "12"}, {"7", "7"}};
    for (const auto& c : cases) {
        EXPECT_EQ(YKStudioRequest::fieldText(c.value), c.text);
    }
}

TEST_F(StudioSdkTest, PaymentEventsGiveTheAdInterfaceWholeUnitsAndAttributionTheFloat)
{
    YKPayEventInfo event;
    event.orderID = "o-1";
    event.currencyAmount = 0.99f;
    YKSDK::onPaymentStartEvent(event);
    YKSDK::onPaymentSuccessEvent(event);
    for (const plat::OutsideCall& call : plat::OutsideClients::calls(plat::OutsideClient::AdTracking)) {
        // Passes over the entry for the client's own start, which is not a payment event; the same
        // is done for attribution below.
        if (call.call != "start") {
            // 0.99 is cut to whole units and not rounded, which gives 0 and not 1.
            EXPECT_EQ(call.values.find("amount")->integerValue(), 0) << call.call;
            EXPECT_TRUE(call.values.find("amount")->isInteger()) << call.call;
        }
    }
    for (const plat::OutsideCall& call : plat::OutsideClients::calls(plat::OutsideClient::Attribution)) {
        if (call.call != "start") {
            // The amount began as a float, and 0.99f widened to a double is not the double 0.99.
            // Narrowing it again makes an exact comparison possible.
            EXPECT_EQ(static_cast<float>(call.values.find("amount")->doubleValue()), 0.99f) << call.call;
        }
    }
}

TEST_F(StudioSdkTest, RoleEventsFanOutInTheirOrderThenPostThePlayer)
{
    YKSDK::handleApplicationDidFinishLaunching();
    // The launch call is made first and its records are dropped here, so that the order below
    // holds the role events and nothing from the start.
    plat::OutsideClients::reset();
    YKRoleEventInfo role;
    role.roleID = "r1";
    role.roleName = "Ann";
    role.roleLevel = "3";
    YKSDK::onCreateRoleEvent(role);
    YKSDK::onLevelChangedEvent(role);
    std::vector<std::string> order;
    for (const plat::OutsideCall& call : plat::OutsideClients::calls()) {
        const char* client = call.client == plat::OutsideClient::GameAnalytics ? "game"
                             : call.client == plat::OutsideClient::AdTracking  ? "ad"
                                                                               : "attribution";
        order.push_back(std::string(client) + " " + call.call + (call.name.empty() ? "" : " " + call.name));
    }
    // The first five entries come from creating the role and the last two from the change of
    // level. The clients are told in a different order in the two events, and that order is part
    // of what is tested.
    EXPECT_EQ(order, (std::vector<std::string>{"game setAccount", "attribution register", "game onEvent Register",
                                               "ad register", "ad roleCreated", "attribution customEvent LevelChanged",
                                               "game onEvent LevelChanged"}));
    // The level was given as the text "3" and reaches the analytics client as a number.
    EXPECT_EQ(plat::OutsideClients::calls().front().values.find("level")->integerValue(), 3);
    ASSERT_TRUE(api.waitForRequests(2));
    // Creating the role and changing its level each post the player's information once.
    EXPECT_EQ(api.forms(studiotest::kGameInfo).size(), 2u);
}

TEST_F(StudioSdkTest, LogoutAnswersAtOnceAndLeavesThePublisherSignedIn)
{
    YKSDK::initSDK();
    YKSDK::logout();
    EXPECT_EQ(heard->lines, (std::vector<std::string>{"initSuccess {\n}", "logout onProvide"}));
    // The publisher was not asked to sign out, although the delegate was told of a logout.
    EXPECT_TRUE(facade.calls.empty());
}

TEST_F(StudioSdkTest, WithoutADelegateNothingIsSent)
{
    // One call for each kind of message, used twice: with empty slots, and with slots whose
    // delegate is gone. In both cases the calls must return without effect.
    const auto tellAll = [] {
        YKSDK::initSDK();
        YKSDK::logout();
        YKSDK::onPaySuccess("Success");
        YKSDK::onPayFailed(std::nullopt);
        YKSDK::onLoginSuccess(plat::Value::dict({}));
        YKSDK::onLoginFailed("x");
        YKSDK::onInitFail(plat::Value::dict({}));
    };
    // With the slots emptied, a delegate that still lives hears nothing.
    YKSDK::setInitDelegate({});
    YKSDK::setLoginDelegate({});
    YKSDK::setPayDelegate({});
    tellAll();
    EXPECT_TRUE(heard->lines.empty());

    // A delegate the game let go of is not kept alive to be told.
    YKSDK::setInitDelegate(heard);
    YKSDK::setLoginDelegate(heard);
    YKSDK::setPayDelegate(heard);
    // A weak pointer watches the delegate without keeping it alive. Once heard lets go, the
    // delegate is gone at once, which shows that the three slots hold no owning pointer either.
    const std::weak_ptr<Heard> watched = heard;
    heard.reset();
    EXPECT_TRUE(watched.expired());
    tellAll();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(facade.calls.empty());
}

TEST_F(StudioSdkTest, ConfigurationIsReadAnewAndItsValuesAreNotLogged)
{
    EXPECT_EQ(YKSDK::ykAppID(), std::optional<std::string>("app-7"));
    EXPECT_EQ(YKSDK::googleClientID(), std::nullopt);
    // The file is rewritten while the program runs, and the next read must give the new value, so
    // nothing may be remembered from the read above.
    studiotest::writeYkConf({{"ykAppID", "app-8"}});
    EXPECT_EQ(YKSDK::ykAppID(), std::optional<std::string>("app-8"));
    // The log names the setting and hides its value, while a setting that is not there is logged
    // as "(null)", so the two can still be told apart.
    EXPECT_TRUE(LogLines::anyContains("YKSDK readConfig:ykAppID return <redacted>"));
    EXPECT_TRUE(LogLines::anyContains("YKSDK readConfig:googleClientID return (null)"));
    EXPECT_FALSE(LogLines::anyContains("app-8"));
}

TEST_F(StudioSdkTest, StartingTheSpinnerTwiceShowsOne)
{
    // The spinner is placed in the view of the controller on screen, so a visible window with a
    // root controller is needed before it can start.
    auto window = std::make_shared<plat::ui::Window>();
    auto controller = std::make_shared<plat::ui::ViewController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    // Counts the spinners in the view itself, because indicator() gives one pointer and would not
    // reveal a second spinner left beside it.
    auto count = [&] {
        int n = 0;
        for (const auto& view : controller->view()->subviews()) {
            n += dynamic_cast<plat::ui::ActivityIndicatorView*>(view.get()) ? 1 : 0;
        }
        return n;
    };
    YKSDK::startIndicator();
    YKSDK::startIndicator();
    EXPECT_EQ(count(), 1);
    ASSERT_NE(YKSDK::indicator(), nullptr);
    EXPECT_TRUE(YKSDK::indicator()->isAnimating());
    EXPECT_EQ(YKSDK::indicator()->style(), plat::ui::ActivityIndicatorStyle::WhiteLarge);
    // The height is a fixed 240, whatever the size of the view, while the horizontal place is half
    // the view's width.
    EXPECT_DOUBLE_EQ(YKSDK::indicator()->center().y, 240.0);
    EXPECT_DOUBLE_EQ(YKSDK::indicator()->center().x, controller->view()->bounds().size.width / 2);
    YKSDK::stopIndicator();
    EXPECT_EQ(count(), 0);
    // Stopping takes the spinner out of the view and also forgets it, so that a later start makes
    // a new one.
    EXPECT_EQ(YKSDK::indicator(), nullptr);
}

TEST_F(StudioSdkTest, TheTopmostControllerOfANavigationRootIsItsTop)
{
    // No window exists yet, so there is no controller, and starting the spinner does nothing
    // instead of failing.
    EXPECT_EQ(YKSDK::currentViewController(), nullptr);
    YKSDK::startIndicator();
    EXPECT_EQ(YKSDK::indicator(), nullptr);

    auto window = std::make_shared<plat::ui::Window>();
    auto first = std::make_shared<plat::ui::ViewController>();
    auto second = std::make_shared<plat::ui::ViewController>();
    auto navigation = std::make_shared<plat::ui::NavigationController>(first);
    navigation->pushViewController(second, false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The controller pushed last is given, not the navigation controller that is the window's
    // root, nor the first one below it.
    EXPECT_EQ(YKSDK::currentViewController(), second.get());
    YKSDK::startIndicator();
    ASSERT_NE(YKSDK::indicator(), nullptr);
    // The spinner has to be in the view the player sees; in the first controller's view it would
    // be hidden under the second.
    EXPECT_EQ(YKSDK::indicator()->superview(), second->view().get());
    YKSDK::stopIndicator();
}

} // namespace

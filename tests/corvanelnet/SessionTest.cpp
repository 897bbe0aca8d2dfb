// The network session against the publisher on loopback: replies and their
// messages, the silent resend, errors in the publisher's words, failure
// records, the forced logout and cancelling.
#include <chrono>
#include <thread>

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Network/BQAdsupport.h"
#include "Network/BQAnswerLimits.h"
#include "SessionFixture.h"
#include "plat/MainLoop.h"
#include "plat/URLError.h"

using cv::BQRequest;
using cv::BQURLSession;
using cv::Value;
using cvtest::LogCapture;
using cvtest::PublisherReply;

namespace {

// Adds only time-outs to the shared fixture. Its main loop runs on the real clock, so a stalled
// answer costs its time-out in real seconds: a row where both attempts stall takes about two with
// kShortTimeout. That is why the short value is used only where no answer is meant to arrive in
// time.
class BQURLSessionTest : public cvtest::SessionTest {
protected:
    // What a stalled answer is given before it counts as timed out, where
    // every attempt stalls: nothing is to come within it.
    static constexpr double kShortTimeout = 1.0;
    // The same where the resent request must then succeed within that
    // time-out: far above the silences of a connection, handshake and
    // answer on a loaded machine, which pass a second now and then.
    static constexpr double kResentTimeout = 10.0;
};

// Works on decodeReply alone, without the network. A "message" key wins over "errorMsg" even when
// it is null, which then reads as empty. Any code but 1000 adds a line with the call's id and the
// code run together: id 103 and code 3001 give 1033001. A reply without a code counts as a failure
// and shows (null) in its place.
TEST_F(BQURLSessionTest, ReplyMessagesAreTakenFromMessageThenErrorMsgAndDecoratedOnFailure)
{
    const struct {
        const char* body;
        const char* code; // as handed over; nullptr: no code
        const char* message;
    } rows[] = {
        {R"({"code":"1000"})", "1000", ""},
        {R"({"code":"1000","message":"fine"})", "1000", "fine"},
        {R"({"code":"3001","errorMsg":"x"})", "3001", "x\n(error:1033001)"},
        {R"({"code":"3001","message":"m","errorMsg":"x"})", "3001", "m\n(error:1033001)"},
        {R"({"code":"3001","message":null,"errorMsg":"x"})", "3001", "\n(error:1033001)"},
        {R"({"code":3001,"message":7})", "3001", "7\n(error:1033001)"}, // numbers read as their text
        {R"({"code":1000})", "1000", ""},
        {R"({"message":"m"})", nullptr, "m\n(error:103(null))"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        const std::optional<Value> reply = BQURLSession::decodeReply(row.body, "103");
        ASSERT_TRUE(reply);
        // Dereferenced unchecked, because a decoded reply has a message even when the server sent
        // none.
        EXPECT_EQ(*reply->findString("message"), row.message);
        if (row.code) {
            ASSERT_TRUE(reply->findString("code"));
            EXPECT_EQ(*reply->findString("code"), row.code);
        } else {
            EXPECT_EQ(reply->find("code"), nullptr);
        }
    }
    // Decoding adds or rewrites the message and leaves the rest of the reply as it came.
    const Value kept = *BQURLSession::decodeReply(R"({"code":"3001","errorMsg":"x","data":{"a":[1]}})", "103");
    EXPECT_EQ(*kept.findString("errorMsg"), "x");
    EXPECT_EQ(*kept.find("data"), Value::dict({{"a", Value::array({1})}}));

    // Valid JSON is not enough: arrays, strings, numbers and null are turned down just like an
    // empty or broken body.
    for (const char* notAnObject : {"", "[1,2]", "\"1000\"", "3", "null", "<html>502</html>", R"({"code":)"}) {
        EXPECT_FALSE(BQURLSession::decodeReply(notAnObject, "103")) << notAnObject;
    }
}

TEST_F(BQURLSessionTest, ASuccessfulReplyReachesTheCallerAndLeavesNoRecord)
{
    BQRequest request = BQRequest::requestWithAccountPassword("acc", "pw");
    // The path is taken from the request's own URL, so the script stays on the address the session
    // will really call.
    publisher->scriptJson(path(request), Value::dict({{"code", "1000"}, {"data", Value::dict({{"userid", 5}})}}));
    const auto outcome = send(request);

    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(*outcome.reply->findString("message"), "");
    EXPECT_EQ(*outcome.reply->find("data"), Value::dict({{"userid", 5}}));
    // The whole list is compared, so a failure record or a logout after a success would show here
    // too.
    EXPECT_EQ(events, std::vector<std::string>{"completion"});
    const auto calls = publisher->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "POST");
    // The publisher checks the signature itself; a reply alone would not prove that the request
    // was signed correctly.
    EXPECT_TRUE(calls[0].signatureAccepted);
    EXPECT_EQ(calls[0].field("username"), "acc");
}

TEST_F(BQURLSessionTest, AFailedReplyReachesTheCallerFirstThenItsRecord)
{
    BQRequest request = BQRequest::requestWithAccountPassword("acc", "secret-pw");
    // Set only to be followed into the record, where it is expected back as steps.
    request.setPaySteps(std::string("1-2-3"));
    publisher->scriptJson(path(request), Value::dict({{"code", "3001"}, {"errorMsg", "x"}, {"token", "server-token"}}));
    const auto outcome = send(request);

    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(*outcome.reply->findString("message"), "x\n(error:1033001)");
    EXPECT_EQ(*outcome.reply->findString("token"), "server-token"); // the caller gets the reply as it is
    // Order matters here: the caller hears of the failure before the record reaches the error log.
    EXPECT_EQ(events, (std::vector<std::string>{"completion", "record"}));
    ASSERT_EQ(records.size(), 1u);
    const cv::BQLogMessage& record = records[0];
    EXPECT_EQ(record.type, "3");
    // The call's id 103 followed by the code 3001, the same number the player sees in the message.
    EXPECT_EQ(record.errorid, "1033001");
    EXPECT_EQ(record.urlid, "103");
    EXPECT_EQ(record.url, publisher->base() + "/user/phELogin.php");
    EXPECT_EQ(record.modelIDFA, kMachine);
    EXPECT_EQ(record.modelOSVersion, plat::DeviceInfo::systemVersion());
    EXPECT_EQ(record.steps, "1-2-3");
    // Secrets stay out of a record that is stored and uploaded.
    const cvtest::FormPairs posted = cvtest::decodeForm(*record.postContent);
    // Expects every posted field in its original order, with only the password and the signature
    // replaced by the mask. Building the list from the request means that a field dropped from the
    // record, or masked without need, fails as well.
    EXPECT_EQ(posted, [&] {
        cvtest::FormPairs expected = fieldsOf(request);
        for (auto& pair : expected) {
            if (pair.first == "password" || pair.first == "signature") {
                pair.second = cv::BQRedaction::kMask;
            }
        }
        return expected;
    }());
    ASSERT_TRUE(record.resultContent);
    // The record's copy is masked while the caller's reply above still has the token, so masking
    // must not touch the reply that was handed over.
    EXPECT_EQ(*record.resultContent->findString("token"), cv::BQRedaction::kMask);
    EXPECT_EQ(*record.resultContent->findString("message"), "x\n(error:1033001)");
}

// Both rows get the same answer and differ only in the request. The logout falls between the
// completion and the record; on the automatic sign-in it is left out, but the failure is still
// recorded.
TEST_F(BQURLSessionTest, CodeTwentyElevenForcesALogoutAfterTheCompletionExceptOnAutomaticSignIn)
{
    const struct {
        const char* name;
        BQRequest request;
        std::vector<std::string> events;
    } rows[] = {
        {"automatic sign-in", BQRequest::freeLoginCheckRequest(), {"completion", "record"}},
        {"server assignment", BQRequest::assignServerRequest(), {"completion", "logout", "record"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Events and records pile up in the fixture, so each row starts by emptying them.
        events.clear();
        records.clear();
        publisher->scriptJson(path(row.request), Value::dict({{"code", "2011"}, {"message", "expired"}}));
        const auto outcome = send(row.request);
        ASSERT_TRUE(outcome.reply);
        // The id comes from the request because the rows use different calls; for a call with id
        // 103 the text would end in 1032011.
        EXPECT_EQ(*outcome.reply->findString("message"), "expired\n(error:" + row.request.urlID() + "2011)");
        EXPECT_EQ(events, row.events);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].errorid, row.request.urlID() + "2011");
    }
}

TEST_F(BQURLSessionTest, AFirstAttemptThatFailsInTransportIsResentSilently)
{
    const struct {
        const char* name;
        PublisherReply first;
        double timeout;
    } rows[] = {
        {"a time-out", PublisherReply::stall(), kResentTimeout},
        {"a hang-up", PublisherReply::hangUp(), 30},
        // Its bytes would spoil the second answer if they were kept.
        {"a reset mid-answer", PublisherReply::resetMidAnswer(R"({"code":"3001","data":)"), 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        records.clear();
        BQRequest request = BQRequest::requestWithAccountPassword("acc", "pw");
        request.setTimeoutInterval(row.timeout);
        // Answers for a path are used in the order they were scripted: the failure meets the first
        // attempt, the success the second.
        publisher->script(path(request), row.first);
        publisher->scriptJson(path(request), Value::dict({{"code", "1000"}, {"data", "second"}}));
        // The publisher's list of calls grows over all rows, so the row counts from here.
        const size_t before = publisher->calls().size();
        // The wait has to outlast the first attempt's time-out and still leave room for the
        // second: 10 + 20 seconds for the stalled row.
        const auto outcome = send(request, row.timeout + kWait);

        ASSERT_TRUE(outcome.reply) << (outcome.error ? outcome.error->domain : "");
        EXPECT_EQ(*outcome.reply->findString("code"), "1000");
        EXPECT_EQ(*outcome.reply->findString("data"), "second");
        EXPECT_EQ(outcome.completions, 1);
        const auto calls = publisher->calls();
        ASSERT_EQ(calls.size() - before, 2u);
        // The second attempt posts exactly the same bytes, so the resend is the same request and
        // not one built again.
        EXPECT_EQ(calls[calls.size() - 1].body, calls[calls.size() - 2].body);
        // A failure the resend made good leaves no trace in the error log.
        EXPECT_TRUE(records.empty());
    }
}

// The caller's code joins the call's id and the system's code under one minus sign: 103 and -1001
// become -1031001. The record's errorid is the same number without the sign, while its content
// keeps the system's own code.
TEST_F(BQURLSessionTest, TransportFailuresEndInThePublishersWordsWithTheirCodes)
{
    const std::string login = "/user/phELogin.php";
    const struct {
        const char* name;
        // Run inside the loop, after the hosts have been put back, so that a row's change of hosts
        // is not undone before its request is built.
        std::function<void()> arrange;
        int64_t code;
        const char* errorid;
        const char* systemCode;
        // Rows that leave this out use 30 seconds; only the stalled row has to wait its time-out
        // out.
        double timeout = 30;
    } rows[] = {
        {"two time-outs",
         [&] {
             publisher->script(login, PublisherReply::stall());
             publisher->script(login, PublisherReply::stall());
         },
         -1031001, "1031001", "-1001", kShortTimeout},
        {"an unknown authority's certificate", [&] { publisher->pointHostsAt(publisher->unknownAuthorityBase()); },
         -1031202, "1031202", "-1202"},
        {"a closed port", [&] { publisher->pointHostsAt(publisher->closedPortBase()); }, -1031004, "1031004", "-1004"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        records.clear();
        // An earlier row may have pointed the hosts at another server, so each starts again from
        // the working one.
        publisher->pointHostsAt(publisher->base());
        row.arrange();
        BQRequest request = BQRequest::requestWithAccountPassword("acc", "pw"); // on the hosts just written
        request.setTimeoutInterval(row.timeout);
        const auto outcome = send(request);

        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, row.code);
        // The domain carries the text shown to the player: the area's "no connection %@" with the
        // signed code put in.
        EXPECT_EQ(outcome.error->domain, "no connection " + std::to_string(row.code));
        EXPECT_NE(outcome.error->userInfo.find("NSLocalizedDescription"), nullptr); // the system's details stay
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].errorid, row.errorid);
        ASSERT_TRUE(records[0].resultContent);
        EXPECT_EQ(*records[0].resultContent->findString("code"), row.systemCode);
        EXPECT_NE(*records[0].resultContent->findString("description"), "");
    }
    // Only the stalled row reached this path, once for the first attempt and once for the resend.
    EXPECT_EQ(publisher->calls(login).size(), 2u);
    // The server nobody trusts saw two handshakes and no request.
    EXPECT_EQ(publisher->unknownAuthorityServer()->acceptedConnections(), 2);
    EXPECT_EQ(publisher->unknownAuthorityServer()->requestCount(), 0u);
}

TEST_F(BQURLSessionTest, RequestsMarkedForOneAttemptFailAtTheFirstFailure)
{
    const struct {
        const char* name;
        BQRequest request;
    } rows[] = {
        {"purchase order", BQRequest::getPayOrderWithPayTypeAndPid("1", "item1")},
        {"purchase confirmation", BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndSKProduct(
                                      "t", "o", 1, "s", "a", nullptr)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The table is constant, so the mark is set on a copy.
        BQRequest request = row.request;
        request.setOneRequest(true);
        publisher->script(path(request), PublisherReply::hangUp());
        // A success waits behind the hang-up: if the request were sent again it would get this
        // answer, and the error expected below would not come.
        publisher->scriptJson(path(request), Value::dict({{"code", "1000"}}));
        const auto outcome = send(request);
        ASSERT_TRUE(outcome.error);
        // The id differs by row, so the code is put together from it: a call with id 103 would
        // give -1031005.
        EXPECT_EQ(outcome.error->code, -std::stoll(request.urlID() + "1005"));
        EXPECT_EQ(publisher->calls(path(request)).size(), 1u);
    }

    // The open-apps ping marks itself.
    records.clear();
    publisher->script("/adv/openApps", PublisherReply::hangUp());
    cv::BQAdsupport::openApps();
    // openApps takes no completion, so the failure record is the only sign that the call has
    // ended.
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return !records.empty(); }, kWait));
    // Id 901 followed by 1005, the hang-up's code.
    EXPECT_EQ(records[0].errorid, "9011005");
    EXPECT_EQ(publisher->calls("/adv/openApps").size(), 1u);
}

// An answer did arrive, so this is no transport failure: the code is a plain positive 500, even
// where the HTTP status was 200, and the text joins the id and that code as 103500.
TEST_F(BQURLSessionTest, ABodyThatIsNoJSONObjectIsTheServerWrongErrorWithoutAReply)
{
    const struct {
        const char* name;
        PublisherReply reply;
    } rows[] = {
        {"an HTML error page", PublisherReply::raw("<html><body>502 Bad Gateway</body></html>", 502)},
        {"an empty body", PublisherReply::raw("", 200)},
        {"a top-level array", PublisherReply::jsonText(R"([{"code":"1000"}])")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        records.clear();
        BQRequest request = BQRequest::requestWithAccountPassword("acc", "pw");
        publisher->script(path(request), row.reply);
        const auto outcome = send(request);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, 500);
        EXPECT_EQ(outcome.error->domain, "wrong 103500");
        ASSERT_EQ(records.size(), 1u);
        // With no reply to describe, the record has neither an errorid nor content; the urlid is
        // what still names the call.
        EXPECT_FALSE(records[0].errorid);
        EXPECT_FALSE(records[0].resultContent);
        EXPECT_EQ(records[0].urlid, "103");
    }
}

// Whatever a hostile or broken server does, the call ends in an error for
// the caller's failure prompt, with one log line naming the call and never
// a value it carried; nothing past the answer's bound is kept, and nothing
// waits past the deadline however slowly the bytes come. Only the trickle,
// which never ends, has a short deadline: every other row keeps the
// default, far above what it needs however loaded the machine.
TEST_F(BQURLSessionTest, HostileAnswersFailTheCallWithOneLogLine)
{
    const std::string login = "/user/phELogin.php";
    // The address redirects to itself, so following it ends only when the loader gives up on the
    // number of redirects, with -1007.
    publisher->answerWith("/loop", [this](const cvtest::PublisherCall&) {
        return PublisherReply::redirect(publisher->base() + "/loop");
    });
    const struct {
        const char* name;
        std::function<void()> arrange; // for each attempt: a transport failure is sent twice
        int64_t code;
        const char* line;
        double deadline = cv::BQAnswerLimits::kReplySeconds;
    } rows[] = {
        {"broken JSON", [&] { publisher->script(login, PublisherReply::jsonText("{\"code\":")); }, 500,
         "HTTP 200, 8 bytes that are not a JSON object"},
        {"an HTML page", [&] { publisher->script(login, PublisherReply::raw("<html>busy</html>", 200)); }, 500,
         "not a JSON object"},
        {"status 500", [&] { publisher->script(login, PublisherReply::raw("oops", 500, "text/plain")); }, 500,
         "HTTP 500"},
        {"a redirect loop", [&] { publisher->script(login, PublisherReply::redirect(publisher->base() + "/loop")); },
         -1031007, "(NSURLErrorDomain -1007)"},
        {"a hang-up", [&] { publisher->script(login, PublisherReply::hangUp()); }, -1031005,
         "(NSURLErrorDomain -1005)"},
        {"a trickle past the deadline", [&] { publisher->script(login, PublisherReply::trickle()); }, -1031001,
         "(NSURLErrorDomain -1001)", 1.0},
        {"an answer over the bound", [&] { publisher->script(login, PublisherReply::huge(2 << 20)); }, -1031103,
         "(NSURLErrorDomain -1103)"},
        {"an unknown authority's certificate", [&] { publisher->pointHostsAt(publisher->unknownAuthorityBase()); },
         -1031202, "(NSURLErrorDomain -1202)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        publisher->pointHostsAt(publisher->base());
        row.arrange();
        // A negative code marks a transport failure, which is sent twice and needs its answer
        // scripted twice. A body that is not JSON is accepted as an answer at the first attempt; a
        // second script would stay queued and spoil the next row.
        if (row.code < 0) {
            row.arrange();
        }
        BQRequest request = BQRequest::requestWithAccountPassword("acc", "Secret-Pw-1");
        request.setDeadlineInterval(row.deadline);
        // Starts after the row is arranged and ends with it, so the counts below cover this call
        // alone.
        LogCapture log;
        // The wait outlasts both attempts' deadlines: the call, not the
        // wait, ends a row.
        const auto outcome = send(request, 2 * row.deadline + kWait);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, row.code);
        // Exactly one line even when there were two attempts, so the first failure of a resent
        // call is not logged on its own.
        EXPECT_EQ(log.lines.countContaining("BQURLSession: call 103 "), 1u) << log.all();
        EXPECT_EQ(log.lines.countContaining(row.line), 1u) << log.all();
        EXPECT_EQ(log.all().find("Secret-Pw-1"), std::string::npos) << log.all();
        // The path is kept out as well; the id 103 is how the line names the call.
        EXPECT_EQ(log.all().find(login), std::string::npos) << log.all();
    }
}

TEST_F(BQURLSessionTest, TheQuestionWithPhotosIsRecordedWithoutItsBody)
{
    // The list of photos is empty here, so it is the kind of call that leaves the body out, not
    // the size of what it carries.
    BQRequest request = BQRequest::questionSaveContentTypeFiles("t", "c", "1", {});
    publisher->scriptJson(path(request), Value::dict({{"code", "3002"}}));
    send(request);
    ASSERT_EQ(records.size(), 1u);
    // The field is present but empty, which differs from being absent: an unset optional would not
    // equal "".
    EXPECT_EQ(records[0].postContent, "");
    EXPECT_EQ(records[0].errorid, "3053002");
}

TEST_F(BQURLSessionTest, DebugLinesKeepSessionsAndTokensOut)
{
    // Without this flag the debug lines stay off, and the search for secrets would have little to
    // look through.
    defaults().set(cv::BQDebugLog::kFlagKey, true);
    cvtest::LogCapture log;
    BQRequest request = BQRequest::changePwdRequestNewPwd("old-secret", "new-secret");
    publisher->scriptJson(
        path(request),
        Value::dict({{"code", "1000"}, {"data", Value::dict({{"sessionid", "S3SS10N"}, {"token", "T0K3N"}})}}));
    // The second answer carries the same values in a body that is not JSON, where they cannot be
    // masked by key, and with a failure status.
    publisher->script(path(request), PublisherReply::raw("sessionid=S3SS10N&token=T0K3N", 502));
    // One call for each scripted answer, the good one first.
    send(request);
    send(request);

    // Shows that the session did write something; the absence of secrets in an empty log would
    // prove nothing.
    EXPECT_NE(log.all().find("BQURLSession"), std::string::npos);
    // Covers what the server sent, both passwords the request posted, and the signed-in player's
    // own session and token.
    for (const char* secret : {"S3SS10N", "T0K3N", "old-secret", "new-secret", kSession, kToken}) {
        EXPECT_EQ(log.all().find(secret), std::string::npos) << secret << " in\n" << log.all();
    }
}

TEST_F(BQURLSessionTest, CancellingCallsNoCompletionAndWritesNoRecord)
{
    BQRequest request = BQRequest::requestWithAccountPassword("acc", "pw");
    // A stalled answer keeps the request open for as long as the test needs to cancel it.
    publisher->script(path(request), PublisherReply::stall());
    Outcome outcome;
    // Keeps the session object, unlike send(), because cancelling needs it.
    auto session = BQURLSession::sessionWithRequestComplete(request, completionInto(outcome));
    // The server counts a request as active before the publisher records it.
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return publisher->calls().size() == 1; }, kWait));
    session->cancelSession();
    std::weak_ptr<BQURLSession> watch = session;
    // Gives up the test's own reference; from here on only the running task can keep the session
    // alive.
    session.reset();
    // Once the object has gone, nothing more can be delivered, so the zero counts below are final.
    ASSERT_TRUE(runUntilGone(watch));
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_TRUE(events.empty());
    // Cancelling is not treated as a transport failure: the request is not sent a second time.
    EXPECT_EQ(publisher->calls().size(), 1u);
}

TEST_F(BQURLSessionTest, ACancelledRequestWhoseEndIsNeverDeliveredIsStillFreed)
{
    BQRequest request = BQRequest::requestWithAccountPassword("acc", "pw");
    publisher->script(path(request), PublisherReply::stall());
    Outcome outcome;
    auto session = BQURLSession::sessionWithRequestComplete(request, completionInto(outcome));
    // Waits on the server's count and not through the main loop, which must stay still in this
    // test.
    ASSERT_TRUE(publisher->server().waitForActiveRequests(1));
    session->cancelSession();
    std::weak_ptr<BQURLSession> watch = session;
    session.reset();
    // The loop is never run: each time the cancelled end has reached it,
    // it is shut down with that end unrun, as at exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWait);
    // The cancelled end arrives from outside the loop at no fixed moment, so the reset is repeated
    // every millisecond until the session is freed or 20 real seconds have passed.
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline) {
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // An end still holding the session, thrown away unrun, must release it; otherwise the object
    // would outlive the loop.
    EXPECT_TRUE(watch.expired());
    // Being dropped unrun also means that the caller hears nothing.
    EXPECT_EQ(outcome.completions, 0);
}

} // namespace

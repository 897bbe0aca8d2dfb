// The publisher's calls that do not succeed, each in one log line naming the
// call, what went wrong and the server's scheme and host (never a path, a
// value it carried or the server's message); and their redirects, followed
// on the publisher's own server only, so a session, token or receipt never
// reaches another.
#include <memory>
#include <optional>
#include <string>

#include "Log/BQLogNetwork.h"
#include "Start/BQStartHandle.h"
#include "StartUpFixture.h"
#include "plat/URLError.h"

using cv::BQRequest;
using cv::Value;
using cvtest::LogCapture;
using cvtest::PublisherReply;

namespace {

// Sends calls against scripted publisher replies and compares the captured log with the expected
// text. A table row scripts its reply first, then opens a LogCapture, sends and counts lines, so
// output from one row cannot count for the next. The redirect tests add further loopback servers
// whose request counts show whether anything reached them. Session calls and log uploads run here;
// the start-up's configuration has a fixture of its own further down.
class CallFailuresTest : public cvtest::SessionTest {
protected:
    // A 307 asks the client to repeat the request with the same method and body, so a followed
    // redirect would carry the call's fields along to the new address.
    static PublisherReply redirect307(const std::string& location)
    {
        PublisherReply reply;
        reply.response = fw::test::ServerResponse::redirect(307, location);
        return reply;
    }
    // The order call of a purchase: it carries the session id and token, and
    // is sent once, as the purchase sends it.
    static BQRequest orderRequest()
    {
        BQRequest request = BQRequest::getPayOrderWithPayTypeAndPid("g7", "42");
        // A repeated call would use up another scripted reply and upset the counts of calls and
        // log lines that the tests compare.
        request.setOneRequest(true);
        return request;
    }
};

TEST_F(CallFailuresTest, AnUnsuccessfulCallLogsOneLineNamingItsServer)
{
    // Scheme, host and port with no path; the expected lines end with it.
    const std::string server = publisher->base();
    // An HTTP 500 with a JSON object still counts as an answer and is logged by its code, while
    // the same status with a page counts as no reply and is logged by its size: "<html>500</html>"
    // is 6 + 3 + 7 = 16 bytes. The first row puts the token into the server's message to show that
    // the message stays out of the log.
    const struct {
        const char* name;
        BQRequest request;
        PublisherReply reply;
        // The last row's code holds a line break, which would start a second log line if it were
        // written as it came; the expected text has a fixed phrase in its place.
        std::string line;
    } rows[] = {
        {"an order answered HTTP 500 with a reply", orderRequest(),
         PublisherReply::json(Value::dict({{"code", "500"}, {"message", "busy " + std::string(kToken)}}), 500),
         "BQURLSession: call 701 answered code 500 (HTTP 500) from " + server},
        {"an order answered HTTP 500 with a page", orderRequest(),
         PublisherReply::raw("<html>500</html>", 500, "text/html"),
         "BQURLSession: call 701 got no reply: HTTP 500, 16 bytes that are not a JSON object from " + server},
        {"a confirmation refused",
         BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndSKProduct("receipt-77", "CV1", 1,
                                                                                           kServer, "t1", nullptr),
         PublisherReply::coded("1002", "refused"),
         "BQURLSession: call 702 answered code 1002 (HTTP 200) from " + server},
        {"a code that is no plain word", orderRequest(),
         PublisherReply::json(Value::dict({{"code", "9\nforged line"}})),
         "BQURLSession: call 701 answered code (not a plain code) (HTTP 200) from " + server},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        publisher->script(path(row.request), row.reply);
        // Opened anew for each row, just before sending, so the counts below cover this one call.
        LogCapture log;
        send(row.request);
        // The bare prefix is counted as well as the full text, because a second line with other
        // wording would slip past the check on the row's line.
        EXPECT_EQ(log.lines.countContaining("BQURLSession: "), 1u) << log.all();
        EXPECT_EQ(log.lines.countContaining(row.line), 1u) << log.all();
        // The match above is on part of a line, so it would still hold if a path or message
        // followed the server's address. This loop rules that out, looking in every row for all
        // the values, whichever row carried them.
        for (const std::string& hidden : {path(row.request), std::string(kToken), std::string(kSession),
                                          std::string("receipt-77"), std::string("refused"), std::string("busy")}) {
            EXPECT_EQ(log.all().find(hidden), std::string::npos) << hidden << " in " << log.all();
        }
    }
}

// The first row must be followed and end in the second reply; the other three must end in an error
// with nothing sent on. They differ from the publisher in one thing at a time where possible: the
// host's name, the port, or the scheme together with the port.
TEST_F(CallFailuresTest, ACallFollowsARedirectOnItsServerOnly)
{
    const std::string order = path(orderRequest());
    // Its certificate comes from the publisher's own authority, so a refusal is down to the
    // different port and not to a failed TLS handshake.
    fw::test::LoopbackServer otherPort(publisher->authority().issueForLoopback());
    fw::test::LoopbackServer plain;
    // Both servers would answer the order with success, so a redirect followed by mistake shows as
    // a good reply and a request count above zero.
    for (fw::test::LoopbackServer* other : {&otherPort, &plain}) {
        other->route(order, [](const fw::test::ServerRequest&) {
            return fw::test::ServerResponse::text(200, R"({"code":"1000"})");
        });
    }
    // The "another host" row uses this same port under the name localhost. It leads to the same
    // machine, so the refusal shows that hosts are compared by name.
    const std::string port = std::to_string(publisher->server().port());
    const struct {
        const char* name;
        std::string location;
        fw::test::LoopbackServer* other; // the server the redirect leads to, when not the publisher
        std::string refused;             // the server the log line names; empty when followed
    } rows[] = {
        {"the same server", publisher->base() + order, nullptr, ""},
        {"another host", "https://localhost:" + port + order, nullptr, "https://localhost:" + port},
        {"another port", otherPort.url(order), &otherPort, "https://127.0.0.1:" + std::to_string(otherPort.port())},
        {"into the clear", plain.url(order), &plain, "http://127.0.0.1:" + std::to_string(plain.port())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The publisher's record of calls grows over the rows, so each row counts from where it
        // starts. The followed row goes from 0 to 2, the redirect and the repeat; the next goes
        // from 2 to 3.
        const size_t before = publisher->calls(order).size();
        publisher->script(order, redirect307(row.location));
        // A followed redirect comes back to the same path and needs a second reply there. In a
        // refused row that reply would go unused and could be left for a later row.
        if (row.refused.empty()) {
            publisher->script(order, PublisherReply::coded("1000", "ok"));
        }
        LogCapture log;
        const auto outcome = send(orderRequest());
        const auto calls = publisher->calls(order);
        if (row.refused.empty()) {
            ASSERT_TRUE(outcome.reply) << log.all();
            EXPECT_EQ(*outcome.reply->findString("code"), "1000");
            ASSERT_EQ(calls.size(), before + 2);
            // The repeated call must still carry its fields, not just reach the right address.
            EXPECT_EQ(calls.back().field("sessionid"), kSession);
            EXPECT_EQ(log.all(), "");
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, -7011002);
        EXPECT_EQ(calls.size(), before + 1) << "the publisher heard the call once, under its own name";
        // The "another host" row has no second server to ask; there the publisher's own call count
        // shows that nothing was sent on.
        if (row.other) {
            EXPECT_EQ(row.other->requestCount(), 0u);
        }
        // The ": " directly after the address pins that the named target stops at its port, with
        // no path behind it.
        EXPECT_EQ(
            log.lines.countContaining("refused a redirect from " + publisher->base() + " to " + row.refused + ": "), 1u)
            << log.all();
        EXPECT_EQ(log.lines.countContaining("BQURLSession: call 701 failed"), 1u) << log.all();
        EXPECT_EQ(log.all().find(order), std::string::npos) << log.all();
    }
}

// The log uploads and the start-up's configuration keep to the publisher's
// server too.
TEST_F(CallFailuresTest, ALogUploadFollowsNoRedirectToAnotherServer)
{
    fw::test::LoopbackServer otherPort(publisher->authority().issueForLoopback());
    publisher->script("/errorlog/sdk", redirect307(otherPort.url("/errorlog/sdk")));
    auto upload = std::make_shared<cv::BQLogNetwork>(cv::BQLogNetwork::kErrorLogType);
    int completions = 0;
    std::optional<plat::Error> failure;
    LogCapture log;
    upload->sendLogWithURL(Value("a record"), publisher->base() + "/errorlog/sdk",
                           [&](const Value*, const std::string&, const std::string&, const plat::Error* error,
                               const cv::Text&, const std::string&) {
                               ++completions;
                               // Copied out of the callback so that the checks after the loop have
                               // it.
                               if (error) {
                                   failure = *error;
                               }
                           });
    // An ASSERT, because a request count of zero would prove nothing if the upload had not ended.
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return completions > 0; }, kWait));
    ASSERT_TRUE(failure);
    EXPECT_EQ(otherPort.requestCount(), 0u);
    EXPECT_EQ(log.lines.countContaining("refused a redirect"), 1u) << log.all();
}

// A log upload that fails or is not accepted logs one line, as every other
// call: the log, what went wrong and the service's scheme and host, never
// its path, the service's message or what the upload carried.
TEST_F(CallFailuresTest, AnUnsuccessfulLogUploadLogsOneLineNamingItsServer)
{
    const std::string server = publisher->base();
    // Shared by the error log's rows; the activity log's row spells out its own beginning.
    const std::string errors = "BQLogNetwork: the error log upload ";
    // The byte counts are the lengths of the bodies: "<html>busy</html>" is 17, "busy, try later"
    // is 15, and the broken object and the array are 8 each. The array is valid JSON but not an
    // object, so it is reported like the broken text. The http row fails on its address alone, and
    // its path and query are left out of the line.
    const struct {
        const char* name;
        const char* type;
        std::string url;
        std::optional<PublisherReply> reply; // for the address, when it is the publisher's
        std::string line;                    // empty: accepted, no line
    } rows[] = {
        {"HTTP 500 with a page", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk",
         PublisherReply::raw("<html>busy</html>", 500),
         errors + "got no reply: HTTP 500, 17 bytes that are not a JSON object from " + server},
        {"HTTP 500 with nothing", cv::BQLogNetwork::kNormalLogType, server + "/log/db", PublisherReply::raw("", 500),
         "BQLogNetwork: the activity log upload got no reply: HTTP 500, 0 bytes that are not a JSON object from " +
             server},
        {"HTTP 500 with a reply", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk",
         PublisherReply::json(Value::dict({{"code", "500"}, {"message", "busy"}}), 500),
         errors + "answered code 500 (HTTP 500) from " + server},
        {"a text that is not JSON", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk",
         PublisherReply::raw("busy, try later", 200, "text/plain"),
         errors + "got no reply: HTTP 200, 15 bytes that are not a JSON object from " + server},
        {"broken JSON", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk",
         PublisherReply::jsonText("{\"code\":"),
         errors + "got no reply: HTTP 200, 8 bytes that are not a JSON object from " + server},
        {"a JSON array", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk",
         PublisherReply::jsonText("[\"1000\"]"),
         errors + "got no reply: HTTP 200, 8 bytes that are not a JSON object from " + server},
        {"refused", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk", PublisherReply::coded("5000", "busy"),
         errors + "answered code 5000 (HTTP 200) from " + server},
        {"a hang-up", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk", PublisherReply::hangUp(),
         errors + "failed: The network connection was lost. (NSURLErrorDomain -1005) from " + server},
        {"an http address", cv::BQLogNetwork::kErrorLogType, "http://127.0.0.1:9/errorlog/sdk?busy", std::nullopt,
         errors + "failed: The log service's address is not an https address. (BQLogNetwork -1002) from "
                  "http://127.0.0.1:9"},
        {"accepted", cv::BQLogNetwork::kErrorLogType, server + "/errorlog/sdk", PublisherReply::coded("1000", "busy"),
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.reply) {
            // Cuts the base off to leave the path the publisher is scripted by: server + "/log/db"
            // gives "/log/db". Rows with a reply must therefore have an address that begins with
            // the server.
            publisher->script(row.url.substr(server.size()), *row.reply);
        }
        auto upload = std::make_shared<cv::BQLogNetwork>(row.type);
        int completions = 0;
        LogCapture log;
        upload->sendLogWithURL(Value("a record of hunter2"), row.url,
                               [&](const Value*, const std::string&, const std::string&, const plat::Error*,
                                   const cv::Text&, const std::string&) { ++completions; });
        ASSERT_TRUE(plat::MainLoop::runUntil([&] { return completions > 0; }, kWait));
        // An accepted upload must log nothing at all, even though its reply also holds the message
        // "busy".
        EXPECT_EQ(log.lines.countContaining("BQLogNetwork: "), row.line.empty() ? 0u : 1u) << log.all();
        if (!row.line.empty()) {
            EXPECT_EQ(log.lines.countContaining(row.line), 1u) << log.all();
        }
        // "log/" is part of both "/errorlog/sdk" and "/log/db", but not of the wording "log
        // upload", so one text covers both paths. The record is looked for as it was given and in
        // the form handleLogContent makes of it.
        for (const std::string& hidden : {std::string("log/"), std::string("busy"), std::string("hunter2"),
                                          cv::BQLogNetwork::handleLogContent(Value("a record of hunter2"))}) {
            EXPECT_EQ(log.all().find(hidden), std::string::npos) << hidden << " in " << log.all();
        }
    }
}

// The configuration is fetched by BQStartHandle, so this test needs the start-up fixture and not
// the session one.
class StartUpCallsTest : public cvtest::StartUpTest {};

TEST_F(StartUpCallsTest, TheConfigurationFollowsNoRedirectToAnotherServer)
{
    fw::test::LoopbackServer otherPort(publisher->authority().issueForLoopback());
    PublisherReply moved;
    moved.response = fw::test::ServerResponse::redirect(307, otherPort.url(kConfigPath));
    publisher->script(kConfigPath, moved);
    auto heard = std::make_shared<ConfigHeard>();
    auto handle = cv::BQStartHandle::create();
    handle->setDelegate(heard);
    LogCapture log;
    handle->getConfigInfo();
    // Waits for either outcome, so a redirect followed by mistake ends the wait and fails on the
    // counts below instead of running out the time.
    ASSERT_TRUE(waitFor([&] { return heard->faults + heard->successes > 0; }));
    EXPECT_EQ(heard->faults, 1);
    EXPECT_EQ(otherPort.requestCount(), 0u);
    EXPECT_EQ(log.lines.countContaining("refused a redirect"), 1u) << log.all();
}

} // namespace

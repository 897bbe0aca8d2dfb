// URL sessions against the loopback test servers: answers in pieces on the
// main loop, downloads to a file, every way a transfer fails as the URL
// error callers see, cancelling, and how long a session keeps its delegate.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CapturedLines.h"
#include "FreshProcess.h"
#include "LoopbackServer.h"
#include "SandboxRoot.h"
#include "TestCertificates.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/Reachability.h"
#include "plat/URLError.h"
#include "plat/URLSession.h"

using fw::test::LoopbackServer;
using fw::test::ServerRequest;
using fw::test::ServerResponse;
using fw::test::TestCertificates;
using plat::MainLoop;
using plat::URLRequest;
using plat::URLSession;
using plat::URLSessionTask;

namespace {

constexpr double kWait = 20.0; // real seconds, a bound only

// Everything the delegate hears, in order.
struct SessionRecorder : plat::URLSessionDelegate {
    // The name of each event goes into one string, which a test compares whole. The response is
    // copied, so it can still be read after the task has gone.
    void didReceiveResponse(URLSessionTask&, const plat::HTTPURLResponse& r) override
    {
        events += "response ";
        response = r;
    }
    void didReceiveData(URLSessionTask&, const std::string& bytes) override
    {
        // Pieces that follow one another count as a single "data ", so the events do not depend on
        // how the network split the body. Every event written is at least five characters long,
        // which keeps size() - 5 from wrapping once the string is not empty.
        if (events.empty() || events.compare(events.size() - 5, 5, "data ") != 0) {
            events += "data ";
        }
        body += bytes;
    }
    void didWriteData(URLSessionTask&, int64_t written, int64_t total, int64_t expected) override
    {
        progress.emplace_back(written, total, expected);
    }
    void didFinishDownloadingToURL(URLSessionTask&, const std::string& location) override
    {
        events += "finished ";
        downloadedFile = location;
        // The file has to be read within this call: it is removed once the delegate has had it,
        // and the location alone would then lead nowhere.
        body = fwtest::SandboxRoot::read(location);
    }
    void didCompleteWithError(URLSessionTask&, const plat::Error* e) override
    {
        events += "complete";
        // Counted rather than flagged, so that an end reported twice would show. The tests also
        // wait on this count.
        ++completions;
        // A null error means success and leaves the optional empty. Otherwise the error is copied,
        // and a later failure replaces an earlier one when several tasks share the recorder.
        if (e) {
            error = *e;
        }
    }

    std::string events;
    std::optional<plat::HTTPURLResponse> response;
    std::string body;
    std::vector<std::tuple<int64_t, int64_t, int64_t>> progress;
    std::string downloadedFile;
    int completions = 0;
    std::optional<plat::Error> error;
};

URLRequest requestFor(const std::string& url, const std::string& method = "GET", const std::string& body = "")
{
    URLRequest request;
    request.setURL(url);
    request.setHTTPMethod(method);
    request.setHTTPBody(body);
    return request;
}

// Gives each test its own folder, certificate authority and HTTPS server, and points the sessions
// at that authority. Most tests set a route, pass a request to run() and then compare what the
// recorder heard with what the server was asked.
class URLSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The servers answer in real time from outside the loop, so the loop has to run on the
        // real clock for time-outs and waits to mean anything.
        MainLoop::reset(MainLoop::Clock::Real);
        const std::string caFile = sandbox.path() + "/authority.pem";
        fwtest::SandboxRoot::write(caFile, authority.authorityPem());
        // The server's certificate was issued by this authority when the fixture was built.
        // Without the file set here, requests to it would fail their certificate check.
        URLSession::setTransportConfig({caFile});
    }
    void TearDown() override
    {
        // The transport settings, the reachability status and the loop outlast a test, so all
        // three are put back; a cellular status left behind could otherwise change the result of a
        // later test.
        URLSession::setTransportConfig({});
        plat::Reachability::reset();
        MainLoop::reset(MainLoop::Clock::Real);
    }

    // Runs one task to its end and answers what its delegate heard.
    std::shared_ptr<SessionRecorder> run(const URLRequest& request, bool download = false,
                                         plat::URLSessionConfiguration configuration = {})
    {
        auto recorder = std::make_shared<SessionRecorder>();
        auto session = URLSession::sessionWithConfiguration(configuration, recorder);
        auto task = download ? session->downloadTaskWithRequest(request) : session->dataTaskWithRequest(request);
        task->resume();
        // Invalidating straight after resume() closes the session to new tasks but lets the one
        // under way run to its end.
        session->finishTasksAndInvalidate();
        // If the wait runs out this records a failure but still returns the recorder, whose
        // completions are then 0. Callers that read the optional error or response therefore check
        // it first where it could be empty.
        EXPECT_TRUE(MainLoop::runUntil([&] { return recorder->completions > 0; }, kWait));
        return recorder;
    }

    fwtest::SandboxRoot sandbox;
    // Declared before the server, whose initializer asks it for a certificate; members are built
    // in the order they are declared, so the two must not be swapped.
    TestCertificates authority;
    LoopbackServer server{authority.issueForLoopback()};
};

TEST_F(URLSessionTest, ADataTaskHearsTheResponseThenTheBodyThenItsEnd)
{
    server.route("/echo", [](const ServerRequest& request) {
        ServerResponse response =
            ServerResponse::text(201, request.method + ":" + request.body + std::string(40000, 'x'));
        // The body travels compressed, yet the delegate must get the plain 40000 characters after
        // the echoed method and form text.
        response.gzip = true;
        response.headers.emplace_back("X-Tag", "t1");
        return response;
    });
    auto heard = run(requestFor(server.url("/echo"), "POST", "a=1&b=2"));

    EXPECT_EQ(heard->events, "response data complete");
    EXPECT_FALSE(heard->error);
    EXPECT_EQ(heard->body, "POST:a=1&b=2" + std::string(40000, 'x')); // inflated
    ASSERT_TRUE(heard->response);
    EXPECT_EQ(heard->response->statusCode, 201);
    // The server sent "X-Tag"; looking it up in small letters shows that the case of a header's
    // name does not matter.
    EXPECT_EQ(heard->response->valueForHTTPHeaderField("x-tag"), "t1");
    // requestFor() sets no content type, so the form type the server saw was filled in for a
    // request with a body.
    EXPECT_EQ(server.requests().at(0).header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(URLSessionTest, AnEmptyAnswerStillHasItsResponse)
{
    server.route("/empty", [](const ServerRequest&) { return ServerResponse::text(204, ""); });
    auto heard = run(requestFor(server.url("/empty")));
    // With no bytes to deliver there is no data call at all, not one with an empty string.
    EXPECT_EQ(heard->events, "response complete");
    EXPECT_EQ(heard->response->statusCode, 204);
}

TEST_F(URLSessionTest, ADownloadReportsProgressAndHandsOverTheFileBeforeItIsRemoved)
{
    const std::string content(300000, 'z');
    server.route("/pkg/a.zip", [&](const ServerRequest&) { return ServerResponse::text(200, content); });
    auto heard = run(requestFor(server.url("/pkg/a.zip")), true);

    EXPECT_EQ(heard->events, "response finished complete");
    EXPECT_FALSE(heard->error);
    EXPECT_EQ(heard->body, content);
    // By now the file has gone; the body compared above survives only because the recorder read it
    // during the finished call.
    EXPECT_FALSE(std::filesystem::exists(heard->downloadedFile));
    ASSERT_FALSE(heard->progress.empty());
    int64_t sum = 0;
    for (const auto& [written, total, expected] : heard->progress) {
        // The first number is the size of the latest piece and the second the running total.
        // Pieces of 100000 and 200000 bytes, for example, would report totals of 100000 and
        // 300000, each against an expected 300000.
        sum += written;
        EXPECT_EQ(total, sum);
        EXPECT_EQ(expected, int64_t(content.size()));
    }
    EXPECT_EQ(sum, int64_t(content.size()));
}

TEST_F(URLSessionTest, ASuspendedDownloadContinuesWhereItStoodOnResume)
{
    const std::string content(200000, 'q');
    fw::test::Gate gate;
    server.route("/pkg/b.zip", [&](const ServerRequest&) {
        // Holds the answer back until the test has suspended the task, so the suspension falls in
        // the middle of the transfer and not after its end.
        gate.wait();
        return ServerResponse::text(200, content);
    });
    auto recorder = std::make_shared<SessionRecorder>();
    auto session = URLSession::sessionWithConfiguration({}, recorder);
    auto task = session->downloadTaskWithRequest(requestFor(server.url("/pkg/b.zip")));
    task->resume();
    ASSERT_TRUE(server.waitForActiveRequests(1));
    task->suspend();
    EXPECT_EQ(task->state(), URLSessionTask::State::Suspended);
    // The answer is let go while the task is still suspended, so the bytes may arrive before
    // resume(); none of them may be lost or delivered twice.
    gate.open();
    task->resume();
    ASSERT_TRUE(MainLoop::runUntil([&] { return recorder->completions > 0; }, kWait));
    EXPECT_FALSE(recorder->error);
    EXPECT_EQ(recorder->body, content);
}

TEST_F(URLSessionTest, EachWayATransferFailsEndsInItsURLError)
{
    LoopbackServer untrusted(TestCertificates::selfSigned({"localhost"}, {"127.0.0.1"}));
    // A second TestCertificates is an authority of its own. Its certificate is properly issued,
    // but by an authority other than the one named in the transport settings.
    LoopbackServer otherAuthority(TestCertificates().issueForLoopback());
    LoopbackServer plain;
    LoopbackServer closed;
    // The address is taken while the server still runs, because it holds the port; after stop()
    // the same port refuses connections.
    const std::string closedUrl = closed.url("/x");
    closed.stop();

    server.route("/stall", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "late");
        response.delay = std::chrono::seconds(60); // cut short when the server stops
        return response;
    });
    server.route("/hangup", [](const ServerRequest&) {
        ServerResponse response;
        response.hangUp = true;
        return response;
    });
    server.route("/reset", [](const ServerRequest&) {
        ServerResponse response;
        // The header promises 100 bytes and only the eight of {"code": follow. "/reset" then
        // breaks the connection off and "/short" merely ends it, and both must count as a lost
        // connection instead of a complete answer.
        response.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"code\":";
        response.reset = true;
        return response;
    });
    server.route("/short", [](const ServerRequest&) {
        ServerResponse response;
        response.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"code\":";
        return response;
    });
    // The first server speaks HTTPS and the plain one HTTP. The request count at the end of the
    // test shows that the redirect was refused before the plain server was asked.
    server.route("/downgrade", [&](const ServerRequest&) { return ServerResponse::redirect(302, plain.url("/x")); });

    URLRequest quick = requestFor(server.url("/stall"));
    // Far below the 60 seconds the route waits, so the time-out is what ends this request.
    quick.setTimeoutInterval(0.3);
    URLRequest noAddress;
    // A request with no address still gets a task and hears its failure through the delegate like
    // the others, so callers need no separate path for it.
    noAddress.setURL(std::nullopt);

    const struct {
        const char* name;
        URLRequest request;
        int64_t code;
    } cases[] = {
        {"nothing arrives within the time-out", quick, plat::URLErrorTimedOut},
        {"the port is closed", requestFor(closedUrl), plat::URLErrorCannotConnectToHost},
        {"a certificate that signs itself", requestFor(untrusted.url("/x")), plat::URLErrorServerCertificateUntrusted},
        {"a certificate from an unknown authority", requestFor(otherAuthority.url("/x")),
         plat::URLErrorServerCertificateUntrusted},
        {"the server hangs up without answering", requestFor(server.url("/hangup")),
         plat::URLErrorNetworkConnectionLost},
        {"the connection is reset mid-answer", requestFor(server.url("/reset")), plat::URLErrorNetworkConnectionLost},
        {"the answer stops short", requestFor(server.url("/short")), plat::URLErrorNetworkConnectionLost},
        {"a redirect into the clear", requestFor(server.url("/downgrade")), plat::URLErrorUnsupportedURL},
        {"no address", noAddress, plat::URLErrorUnsupportedURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto heard = run(c.request);
        // Stops the test here when a row brings no error, since the lines below read the optional.
        ASSERT_TRUE(heard->error);
        EXPECT_EQ(heard->error->domain, plat::kURLErrorDomain);
        EXPECT_EQ(heard->error->code, c.code) << heard->error->userInfo.description();
        EXPECT_EQ(heard->completions, 1);
        EXPECT_NE(heard->error->localizedDescription(), "");
    }
    EXPECT_EQ(plain.requestCount(), 0u);
}

// Calls the mapping directly, without a network, so that results which are hard to bring about
// with a local server are covered as well.
TEST_F(URLSessionTest, TransferResultsMapToTheURLErrorCodes)
{
    const struct {
        CURLcode result;
        // The system's error number separates cases that share one curl result: a connection that
        // failed with ECONNREFUSED means the host cannot be reached, with ENETUNREACH that there
        // is no internet connection.
        int osErrno;
        int64_t code;
        // The outcome of the certificate check, 0 when it found nothing wrong. It settles what a
        // failed TLS handshake is called: with 0 it is a failed secure connection, with 7 an
        // untrusted certificate.
        long certificateCheck = 0;
    } rows[] = {
        {CURLE_OPERATION_TIMEDOUT, 0, plat::URLErrorTimedOut},
        {CURLE_COULDNT_RESOLVE_HOST, 0, plat::URLErrorCannotFindHost},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, plat::URLErrorCannotConnectToHost},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, plat::URLErrorNotConnectedToInternet},
        {CURLE_GOT_NOTHING, 0, plat::URLErrorNetworkConnectionLost},
        {CURLE_RECV_ERROR, ECONNRESET, plat::URLErrorNetworkConnectionLost},
        {CURLE_SEND_ERROR, EPIPE, plat::URLErrorNetworkConnectionLost},
        {CURLE_PARTIAL_FILE, 0, plat::URLErrorNetworkConnectionLost},
        {CURLE_PEER_FAILED_VERIFICATION, 0, plat::URLErrorServerCertificateUntrusted},
        {CURLE_SSL_CONNECT_ERROR, 0, plat::URLErrorSecureConnectionFailed},
        {CURLE_SSL_CONNECT_ERROR, 0, plat::URLErrorServerCertificateUntrusted, 7 /* bad signature */},
        {CURLE_TOO_MANY_REDIRECTS, 0, plat::URLErrorHTTPTooManyRedirects},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, plat::URLErrorUnsupportedURL},
        {CURLE_URL_MALFORMAT, 0, plat::URLErrorBadURL},
        {CURLE_WRITE_ERROR, 0, plat::URLErrorCannotWriteToFile},
        {CURLE_OUT_OF_MEMORY, 0, plat::URLErrorUnknown},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(plat::urlErrorCodeForTransferResult(row.result, row.osErrno, row.certificateCheck), row.code)
            << curl_easy_strerror(row.result) << " errno " << row.osErrno;
    }
}

TEST_F(URLSessionTest, CancellingEndsTheTaskAsCancelledAndDeliversNothingElse)
{
    server.route("/slow", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "late");
        response.delay = std::chrono::seconds(60);
        return response;
    });
    auto recorder = std::make_shared<SessionRecorder>();
    auto session = URLSession::sessionWithConfiguration({}, recorder);
    auto running = session->dataTaskWithRequest(requestFor(server.url("/slow")));
    auto neverStarted = session->dataTaskWithRequest(requestFor(server.url("/slow")));
    running->resume();
    // Waits until the request has reached the server, so cancel() meets a transfer that is really
    // under way.
    ASSERT_TRUE(server.waitForActiveRequests(1));
    running->cancel();
    // A task that was never resumed must report its end too. It sends nothing, which is why the
    // server counts one request and not two.
    neverStarted->cancel();
    ASSERT_TRUE(MainLoop::runUntil([&] { return recorder->completions == 2; }, kWait));
    // Each end adds "complete" with no space after it, so two ends and nothing else read as one
    // joined word. A response or data from either task would stand out in the string.
    EXPECT_EQ(recorder->events, "completecomplete");
    EXPECT_EQ(recorder->error->code, plat::URLErrorCancelled);
    EXPECT_EQ(running->state(), URLSessionTask::State::Completed);
    EXPECT_EQ(server.requestCount(), 1u);
}

// A headless run waits between frames for the answers under way: the wait
// ends only once the end is posted, so the next turn of the main loop
// delivers it; a task still waiting for its server keeps the wait going.
TEST_F(URLSessionTest, WaitingForTransfersEndsOnceEveryEndIsPosted)
{
    // Shared and captured by value, so the route's handler keeps the gate alive for as long as the
    // server may call it.
    auto gate = std::make_shared<fw::test::Gate>();
    server.route("/held", [gate](const ServerRequest&) {
        gate->wait();
        return ServerResponse::text(200, "late");
    });
    EXPECT_TRUE(URLSession::waitForTransfers(kWait)); // whatever an earlier test left
    auto recorder = std::make_shared<SessionRecorder>();
    auto session = URLSession::sessionWithConfiguration({}, recorder);
    session->dataTaskWithRequest(requestFor(server.url("/held")))->resume();
    session->finishTasksAndInvalidate();
    ASSERT_TRUE(server.waitForActiveRequests(1));
    // The server is still holding the answer, so this short wait must run out and answer false.
    EXPECT_FALSE(URLSession::waitForTransfers(0.05));
    gate->open();
    ASSERT_TRUE(URLSession::waitForTransfers(kWait));
    EXPECT_EQ(recorder->completions, 0); // posted, not yet delivered
    // Turns the loop until a turn answers 0, which delivers what was posted without waiting for
    // anything more from the network.
    while (MainLoop::runOnce() > 0) {
    }
    EXPECT_EQ(recorder->events, "response data complete");
}

TEST_F(URLSessionTest, ASessionKeepsItsDelegateUntilItsLastTaskHasEnded)
{
    server.route("/ok", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    bool ended = false;
    // Holds only a reference to the flag outside, so the test can still see that the end came
    // after the delegate itself has been destroyed.
    struct Watcher : plat::URLSessionDelegate {
        explicit Watcher(bool& ended) : ended(ended) {}
        void didCompleteWithError(URLSessionTask&, const plat::Error*) override { ended = true; }
        bool& ended;
    };
    // A weak pointer lets the test watch the delegate's lifetime without prolonging it.
    std::weak_ptr<Watcher> watcher;
    {
        auto delegate = std::make_shared<Watcher>(ended);
        watcher = delegate;
        auto session = URLSession::sessionWithConfiguration({}, delegate);
        session->dataTaskWithRequest(requestFor(server.url("/ok")))->resume();
        session->finishTasksAndInvalidate();
        // An invalidated session hands out no more tasks; it answers null, which a caller has to
        // check before calling resume().
        EXPECT_EQ(session->dataTaskWithRequest(requestFor(server.url("/ok"))), nullptr);
    }
    // The test's own pointers to the delegate and the session went with the block, so what keeps
    // the delegate alive now is the unfinished work.
    EXPECT_FALSE(watcher.expired());
    ASSERT_TRUE(MainLoop::runUntil([&] { return ended; }, kWait));
    // No further turn of the loop is allowed for: the delegate must have been let go by the time
    // the wait returns after its last call.
    EXPECT_TRUE(watcher.expired());
}

TEST_F(URLSessionTest, ASessionWithoutCellularAccessFailsOnTheCellularNetworkOnly)
{
    server.route("/ok", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    plat::URLSessionConfiguration noCellular;
    noCellular.allowsCellularAccess = false;

    // The status is set by hand and read by the session, so no real network change is needed. The
    // same configuration is then used for both runs, leaving the status as the only difference.
    plat::Reachability::setStatus(plat::Reachability::Status::ReachableViaWWAN);
    auto refused = run(requestFor(server.url("/ok")), false, noCellular);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, plat::URLErrorDataNotAllowed);

    plat::Reachability::setStatus(plat::Reachability::Status::ReachableViaWiFi);
    EXPECT_FALSE(run(requestFor(server.url("/ok")), false, noCellular)->error);
    // Only the run over Wi-Fi got through; the refused one failed without sending its request.
    EXPECT_EQ(server.requestCount(), 1u);
}

// A file that cannot serve as the authority is still set (secure requests
// then fail their check), and named once in the log.
TEST_F(URLSessionTest, AnAuthorityFileWithoutACertificateIsNamedInTheLog)
{
    const std::string garbage = sandbox.path() + "/garbage.pem";
    fwtest::SandboxRoot::write(garbage, "not a certificate\n");
    const std::string empty = sandbox.path() + "/empty.pem";
    fwtest::SandboxRoot::write(empty, "");
    const std::string folder = sandbox.path() + "/folder.pem";
    std::filesystem::create_directories(folder);
    const std::string good = sandbox.path() + "/good.pem";
    fwtest::SandboxRoot::write(good, authority.authorityPem());

    const struct {
        std::string file;
        const char* problem; // null: usable
    } cases[] = {
        {garbage, "holds no PEM certificate"},
        {empty, "holds no PEM certificate"},
        {folder, "cannot be read"},
        {sandbox.path() + "/missing.pem", "cannot be read"},
        {good, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> lines;
        // The sink refers to this row's vector, so it has to be taken away again before the vector
        // goes out of scope at the end of the row.
        plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        const bool usable = URLSession::setTransportConfig({c.file});
        plat::setLogSink(nullptr);
        EXPECT_EQ(usable, c.problem == nullptr);
        // The setting takes effect whatever the answer was: the false returned for an unusable
        // file is a warning and does not leave the earlier file in place.
        EXPECT_EQ(URLSession::transportConfig().caFile, c.file);
        if (c.problem) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.file + " " + c.problem), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// An answer is never kept past its bound, however it comes: announced,
// chunked, inflated from a small compressed body, or into a download's file.
TEST_F(URLSessionTest, AnAnswerOverItsBoundFailsWithoutBeingKept)
{
    // The bound is inclusive: the "/exact" answer of 4096 bytes succeeds both as data and as a
    // download, while the 20000 bytes of the other routes fail.
    constexpr int64_t kBound = 4096;
    const std::string big(20000, 'x');
    server.route("/announced", [&](const ServerRequest&) { return ServerResponse::text(200, big); });
    server.route("/chunked", [&](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, big);
        response.chunked = true;
        return response;
    });
    server.route("/inflated", [&](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, big);
        // Twenty thousand equal characters compress to far less than 4096 bytes, so this row fails
        // as it should only if the bound is held against the inflated size.
        response.gzip = true;
        return response;
    });
    server.route("/exact", [&](const ServerRequest&) { return ServerResponse::text(200, big.substr(0, kBound)); });

    const struct {
        const char* path;
        bool download;
        bool fails;
    } cases[] = {
        {"/announced", false, true}, {"/chunked", false, true}, {"/inflated", false, true},
        {"/chunked", true, true},    {"/exact", false, false},  {"/exact", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.download ? " (download)" : ""));
        URLRequest request = requestFor(server.url(c.path));
        request.setMaximumAnswerBytes(kBound);
        auto heard = run(request, c.download);
        EXPECT_EQ(heard->completions, 1);
        // Pieces that arrived before the bound was passed may already have been delivered, so a
        // failing answer can leave some body, but never more than the bound.
        EXPECT_LE(int64_t(heard->body.size()), kBound);
        if (c.fails) {
            ASSERT_TRUE(heard->error);
            EXPECT_EQ(heard->error->code, plat::URLErrorDataLengthExceedsMaximum);
            // A download that fails this way never makes the finished call, so the delegate is
            // given no partial file.
            EXPECT_EQ(heard->downloadedFile, "");
        } else {
            EXPECT_FALSE(heard->error);
            EXPECT_EQ(int64_t(heard->body.size()), kBound);
        }
    }
}

// A request that keeps to its server follows a redirect on its own scheme,
// host and port (a relative one, or its server named in full) and refuses
// any other before sending anything there, with one log line naming both
// servers and no path; its body (the player's secrets) reaches nobody else.
// Other requests follow redirects wherever they lead, as before.
TEST_F(URLSessionTest, ARequestKeptToItsServerRefusesARedirectToAnother)
{
    // Uses the same authority as the main server, so its certificate passes and the different port
    // is left as the reason for refusing.
    LoopbackServer other(authority.issueForLoopback());
    LoopbackServer plain;
    for (LoopbackServer* target : {&server, &other, &plain}) {
        // Sending the body back lets a followed redirect prove that the POST text went along with
        // it.
        target->route("/final", [](const ServerRequest& request) { return ServerResponse::text(200, request.body); });
    }
    const std::string otherHost = "https://localhost:" + std::to_string(server.port()) + "/final?leak=1";
    const struct {
        const char* name;
        std::string location;
        URLRequest::RedirectPolicy policy;
        bool followed;
        LoopbackServer* target;
        std::string refusedServer; // as the log line names it
    } rows[] = {
        {"a relative redirect", "/final", URLRequest::RedirectPolicy::SameServer, true, &server, ""},
        {"its own server in full", server.url("/final"), URLRequest::RedirectPolicy::SameServer, true, &server, ""},
        {"another host", otherHost, URLRequest::RedirectPolicy::SameServer, false, &server,
         "https://localhost:" + std::to_string(server.port())},
        {"another port", other.url("/final?leak=1"), URLRequest::RedirectPolicy::SameServer, false, &other,
         "https://127.0.0.1:" + std::to_string(other.port())},
        {"into the clear", plain.url("/final?leak=1"), URLRequest::RedirectPolicy::SameServer, false, &plain,
         "http://127.0.0.1:" + std::to_string(plain.port())},
        {"another port, for any server", other.url("/final"), URLRequest::RedirectPolicy::AnyServer, true, &other, ""},
    };
    // Counts the visits to "/final" alone, because the main server also receives the "/moved"
    // request that starts each row.
    const auto finals = [](const LoopbackServer& target) {
        size_t count = 0;
        for (const ServerRequest& request : target.requests()) {
            count += request.path == "/final" ? 1 : 0;
        }
        return count;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The route is set anew for each row and refers to that row's location. Status 307 asks
        // for the method and body to be kept, which makes it the redirect that would carry the
        // form text to another server.
        server.route("/moved", [&](const ServerRequest&) { return ServerResponse::redirect(307, row.location); });
        const size_t before = finals(*row.target);
        URLRequest request = requestFor(server.url("/moved"), "POST", "token=secret-7");
        request.setRedirectPolicy(row.policy);
        fw::test::CapturedLines lines;
        plat::setLogSink([&lines](const std::string& line) { lines.add(line); });
        auto heard = run(request);
        plat::setLogSink(nullptr);
        EXPECT_EQ(heard->completions, 1);
        if (row.followed) {
            EXPECT_FALSE(heard->error);
            EXPECT_EQ(heard->body, "token=secret-7");
            EXPECT_EQ(finals(*row.target), before + 1);
            EXPECT_TRUE(lines.empty()) << lines.joined();
            continue;
        }
        ASSERT_TRUE(heard->error);
        EXPECT_EQ(heard->error->code, plat::URLErrorUnsupportedURL);
        EXPECT_EQ(heard->body, "");
        // An empty response means the caller cannot mistake the 307 for an answer to its request;
        // it hears only the error.
        EXPECT_FALSE(heard->response) << "the redirect itself is not handed on";
        EXPECT_EQ(finals(*row.target), before) << "nothing reached the other server";
        ASSERT_EQ(lines.size(), 1u) << lines.joined();
        EXPECT_NE(lines[0].find("refused a redirect from https://127.0.0.1:" + std::to_string(server.port()) + " to " +
                                row.refusedServer + ":"),
                  std::string::npos)
            << lines[0];
        // The word in the query and the path serve as markers: finding either in the line would
        // mean that more than scheme, host and port had been logged.
        EXPECT_EQ(lines[0].find("leak"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("/final"), std::string::npos) << lines[0];
    }
}

// A redirect loop on the request's own server still ends at the limit.
TEST_F(URLSessionTest, ARedirectLoopOnItsOwnServerEndsAtTheLimit)
{
    // The redirect is relative, so each hop stays on the request's own server and passes the
    // policy. The error must therefore be the one for too many redirects, not the one a refused
    // redirect gives.
    server.route("/loop", [&](const ServerRequest&) { return ServerResponse::redirect(307, "/loop"); });
    URLRequest request = requestFor(server.url("/loop"));
    request.setRedirectPolicy(URLRequest::RedirectPolicy::SameServer);
    auto heard = run(request);
    ASSERT_TRUE(heard->error);
    EXPECT_EQ(heard->error->code, plat::URLErrorHTTPTooManyRedirects);
}

// The wait for data restarts with every byte; the deadline does not.
TEST_F(URLSessionTest, AnAnswerStillComingAtItsDeadlineFails)
{
    server.route("/trickle", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, std::string(1000, 't'));
        response.pauseGate = std::make_shared<fw::test::Gate>(); // opens when the server stops
        // Ten of the 1000 bytes arrive and then the answer stalls, so this route covers a transfer
        // that has begun, while "/silent" covers one that has not yet brought a header.
        response.pauseAfterBodyBytes = 10;
        return response;
    });
    server.route("/silent", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "late");
        response.delay = std::chrono::seconds(60); // cut short when the server stops
        return response;
    });
    for (const char* path : {"/trickle", "/silent"}) {
        for (const bool download : {false, true}) {
            SCOPED_TRACE(std::string(path) + (download ? " (download)" : ""));
            URLRequest request = requestFor(server.url(path));
            // Set far above the deadline because both end in the same error code; with 60 seconds
            // here, only the 0.3 second deadline can end the request while the test waits.
            request.setTimeoutInterval(60);
            request.setDeadlineInterval(0.3);
            auto heard = run(request, download);
            ASSERT_TRUE(heard->error);
            EXPECT_EQ(heard->error->code, plat::URLErrorTimedOut);
        }
    }
}

// A static that lets go of a timer or a task in its destructor runs during
// the exit handlers, after the loop's and the network thread's own statics
// (made later) have gone: both must still take the call.
struct HeldUntilExit {
    std::shared_ptr<plat::Timer> timer;
    std::shared_ptr<URLSessionTask> task;
    ~HeldUntilExit()
    {
        // Either pointer may be null, since the object is built empty and the test fills it step
        // by step; a test that stopped early would leave one unset.
        if (timer) {
            timer->invalidate();
        }
        if (task) {
            task->cancel();
        }
    }
};

// Disabled so that an ordinary run skips it: what matters happens after the test body, while the
// process exits. The test below starts it by name in a process of its own.
TEST(ExitWithWorkPending, DISABLED_QuitWithATimerAndATaskHeldByAStatic)
{
    // Statics are destroyed in the reverse order of their making. Built first, this one goes last,
    // so its destructor calls into the loop and the network thread when their statics have already
    // gone.
    static HeldUntilExit held; // before the loop or the network thread is first used
    LoopbackServer server;
    server.route("/slow", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "late");
        response.delay = std::chrono::seconds(60); // cut short when the server stops
        return response;
    });
    // Thirty seconds is far longer than the test takes, and the loop is never turned here, so the
    // timer is still pending when the process exits.
    held.timer = plat::Timer::schedule(30.0, false, [](plat::Timer&) {});
    auto session = URLSession::sessionWithConfiguration({}, std::make_shared<SessionRecorder>());
    held.task = session->dataTaskWithRequest(requestFor(server.url("/slow")));
    held.task->resume();
    // Makes sure the transfer has truly started; the body then ends without waiting for it,
    // leaving the task for the static's destructor to cancel.
    ASSERT_TRUE(server.waitForActiveRequests(1));
}

TEST(ExitWithWorkPending, StaticsMayLetGoOfTimersAndTasksDuringExit)
{
    // The exit status is the whole result: a crash in an exit handler comes too late for the inner
    // test to report, but makes the status something other than 0.
    EXPECT_EQ(fw::test::runInFreshProcess("ExitWithWorkPending.DISABLED_QuitWithATimerAndATaskHeldByAStatic"), 0);
}

} // namespace

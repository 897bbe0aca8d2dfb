/*
 * Runs HttpClient against a loopback server and checks what a request sends, what its callback
 * receives and when. A transfer runs on its own thread and its answer waits for a frame on the
 * main thread, so the tests have to pump frames before they can see a result. Several of them also
 * follow reference counts, since the client holds a request while it is in flight and a response
 * holds its request. The gates and delays on the server side decide which transfer ends first and
 * which one runs into a time-out.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "HttpTestSupport.h"

namespace fw::network::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Type = HttpRequest::Type;

// A loopback port that nothing listens on.
uint16_t closedPort()
{
    // The port is left at zero, so bind lets the system pick a free one and getsockname reads
    // which. The socket never listens and is closed again, so a connection to the port is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(HttpClientTest, NullRequestStartsNothing)
{
    client->send(nullptr);
    // One is the count at rest: elsewhere the tests wait for this value to know that a transfer
    // has ended.
    EXPECT_EQ(client->getThreadCount(), 1);
    // The update that follows must cope with having nothing to deliver.
    frame();
}

TEST_F(HttpClientTest, AnAnswerArrivesOnceOnTheMainThreadAtTheNextUpdate)
{
    LoopbackServer server;
    server.route("/missing", [](const ServerRequest&) { return ServerResponse::text(404, "nothing here"); });
    Outcome outcome;
    HttpRequest* request = newRequest(Type::GET, server.url("/missing"), outcome);
    client->send(request);

    // The transfer ends on its own thread; the callback waits for an update.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits by sleeping instead of pumping: a frame run here would deliver the answer and spoil
    // the check that no call has been made yet.
    while (client->getThreadCount() != 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(outcome.calls, 0);
    frame();
    EXPECT_EQ(outcome.calls, 1);
    // A second frame shows that the answer was taken off the queue and is not delivered again.
    frame();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    // Success means that an answer arrived, whatever its status: a 404 has its code and body and
    // no error text.
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.code, 404);
    EXPECT_EQ(outcome.body, "nothing here");
    EXPECT_EQ(outcome.error, "");
    request->release();
}

TEST_F(HttpClientTest, StatusLineComesFromTheStatusTableWhateverTheServerSaid)
{
    struct Case {
        int status;
        const char* reason;
        const char* statusLine;
    };
    // 299 and 599 show what a code without a text of its own gets: one for its class, Success or
    // Server Error.
    const Case cases[] = {
        {200, "Splendid", "HTTP/1.1 200 OK"},          {404, "Nope", "HTTP/1.1 404 Not Found"},
        {503, "", "HTTP/1.1 503 Service Unavailable"}, {299, "Odd", "HTTP/1.1 299 Success"},
        {599, "Odder", "HTTP/1.1 599 Server Error"},
    };
    LoopbackServer server;
    for (const Case& c : cases) {
        std::string path = "/" + std::to_string(c.status);
        // Captures the case by value, so the handler does not refer to a loop variable.
        server.route(path, [c](const ServerRequest&) {
            ServerResponse response;
            response.status = c.status;
            response.reason = c.reason;
            return response;
        });
        Outcome outcome = fetch(server.url(path));
        EXPECT_TRUE(outcome.succeeded) << c.status;
        EXPECT_EQ(outcome.code, c.status);
        // Compares the part before the first line feed. Without any field there is none, and
        // substr then takes the whole text.
        EXPECT_EQ(outcome.header.substr(0, outcome.header.find('\n')), c.statusLine);
    }
}

TEST_F(HttpClientTest, HeaderTextHasOneLinePerFieldAndNoFinalLineFeed)
{
    struct Case {
        const char* name;
        const char* answer;
        const char* header;
    };
    // The first answer announces no length, so its body ends only with the connection. In the last
    // one x-dup joins the earlier X-Dup, at the place and in the spelling of the first.
    const Case cases[] = {
        {"no fields", "HTTP/1.1 200 Fine\r\n\r\nhello", "HTTP/1.1 200 OK"},
        {"fields in arrival order, blanks trimmed",
         "HTTP/1.1 200 OK\r\nX-One: 1\r\nX-Two:   two  \r\nContent-Length: 5\r\n\r\nhello",
         "HTTP/1.1 200 OK\nX-One: 1\nX-Two: two\nContent-Length: 5"},
        {"a repeated field joins its values",
         "HTTP/1.1 200 OK\r\nX-Dup: a\r\nX-One: 1\r\nx-dup: b\r\nContent-Length: 5\r\n\r\nhello",
         "HTTP/1.1 200 OK\nX-Dup: a, b\nX-One: 1\nContent-Length: 5"},
    };
    LoopbackServer server;
    for (const Case& c : cases) {
        // Sets the same path anew for each case, so each fetch must get the answer of its own
        // case.
        server.route("/raw", [c](const ServerRequest&) {
            ServerResponse response;
            response.raw = c.answer;
            return response;
        });
        Outcome outcome = fetch(server.url("/raw"));
        EXPECT_EQ(outcome.header, c.header) << c.name;
        EXPECT_EQ(outcome.body, "hello") << c.name;
    }
}

TEST_F(HttpClientTest, FailedTransfersStillCallBackWithCodeMinusOne)
{
    LoopbackServer server;
    server.route("/hang-up", [](const ServerRequest&) {
        ServerResponse response;
        response.hangUp = true;
        return response;
    });
    // A redirect must not lead out of HTTP: neither a local file nor an FTP address may be
    // followed, even when the first request was a plain HTTP one.
    server.route("/to-file",
                 [](const ServerRequest&) { return ServerResponse::redirect(302, "file:///etc/hostname"); });
    server.route("/to-ftp", [](const ServerRequest&) { return ServerResponse::redirect(302, "ftp://127.0.0.1:1/x"); });
    // The failures come from different stages: no connection, no answer, a refused redirect and a
    // scheme refused from the start. The callback must look the same for all of them.
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(closedPort()) + "/",
        server.url("/hang-up"),
        server.url("/to-file"),
        server.url("/to-ftp"),
        "gopher://127.0.0.1/",
    };
    for (const std::string& url : urls) {
        Outcome outcome = fetch(url);
        EXPECT_EQ(outcome.calls, 1) << url;
        EXPECT_FALSE(outcome.succeeded) << url;
        EXPECT_EQ(outcome.code, -1) << url;
        EXPECT_NE(outcome.error, "") << url;
        // Strictly smaller, because the buffer also has to hold the final zero.
        EXPECT_LT(outcome.error.size(), HttpClient::kErrorBufferSize) << url;
    }
}

TEST_F(HttpClientTest, HeaderLinesSplitAtTheFirstColon)
{
    LoopbackServer server;
    server.route("/", [](const ServerRequest&) { return ServerResponse::text(200, ""); });
    fetch(server.url("/"), Type::GET, "", {"X-A:1", "X-B: 1", "NoColon", "X-Url:http://h/a:b", "X-Empty:"});
    ASSERT_EQ(server.requestCount(), 1u);
    ServerRequest seen = server.requests()[0];
    // A superset, since the client adds headers of its own, such as Host.
    EXPECT_THAT(seen.headerLines,
                ::testing::IsSupersetOf({"X-A:1", "X-B: 1", "NoColon:NoColon", "X-Url:http://h/a:b", "X-Empty:"}));
    // The body goes out with the request; nothing waits for "100 Continue".
    EXPECT_FALSE(seen.hasHeader("Expect"));
}

TEST_F(HttpClientTest, OnlyPostAndPutCarryABody)
{
    struct Case {
        Type type;
        const char* body;
        const char* method;
        const char* sent;
    };
    // A body set on GET or DELETE must be dropped, and an UNKNOWN type goes out as GET. The empty
    // POST shows that the method does not depend on there being a body.
    const Case cases[] = {
        {Type::GET, "ignored", "GET", ""},          {Type::POST, "", "POST", ""},
        {Type::POST, "a=1&b=2", "POST", "a=1&b=2"}, {Type::PUT, "payload", "PUT", "payload"},
        {Type::DELETE, "ignored", "DELETE", ""},    {Type::UNKNOWN, "ignored", "GET", ""},
    };
    LoopbackServer server;
    server.route("/", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    for (const Case& c : cases) {
        Outcome outcome = fetch(server.url("/"), c.type, c.body);
        EXPECT_TRUE(outcome.succeeded) << c.method;
        // The requests pile up over the cases, so the latest one belongs to this case.
        ServerRequest seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.sent) << c.method << " " << c.body;
        std::string length = seen.header("Content-Length");
        // The header may be missing, but if it is there it must match what was sent: 7 for
        // "a=1&b=2", 0 for a body that was dropped.
        EXPECT_TRUE(length.empty() || length == std::to_string(std::string(c.sent).size())) << c.method;
    }
}

// Counts the old-style selector calls.
class SelectorTarget : public Ref {
public:
    void onAnswer(HttpClient*, HttpResponse* response) { codes.push_back(response->getResponseCode()); }
    std::vector<int64_t> codes;
};

TEST_F(HttpClientTest, TheCallbackWinsOverTheSelectorAndNeitherIsNeeded)
{
    LoopbackServer server;
    server.route("/", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    auto* target = new SelectorTarget();

    // Selector only.
    auto* bySelector = new HttpRequest();
    bySelector->setUrl(server.url("/"));
    bySelector->setResponseCallback(target, httpresponse_selector(SelectorTarget::onAnswer));
    // One reference is the test's own, the other was taken by setResponseCallback, so the target
    // cannot vanish before the answer comes.
    EXPECT_EQ(target->getReferenceCount(), 2u);
    client->send(bySelector);
    ASSERT_TRUE(pumpUntil([&] { return target->codes.size() == 1; }));
    EXPECT_EQ(target->codes[0], 200);

    // Both: the callback only.
    Outcome outcome;
    HttpRequest* both = newRequest(Type::GET, server.url("/"), outcome);
    // Set in addition to the callback that newRequest installed, to see which of the two is used.
    both->setResponseCallback(target, httpresponse_selector(SelectorTarget::onAnswer));
    client->send(both);
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls == 1; }));

    // Neither: the transfer happens and the answer is let go quietly.
    auto* neither = new HttpRequest();
    neither->setUrl(server.url("/"));
    client->send(neither);
    // Nothing is called for this request, so the only sign of the end is that the client has given
    // back its reference.
    ASSERT_TRUE(pumpUntil([&] { return neither->getReferenceCount() == 1; }));

    // Still the single code from the first request: the one with both did not reach the selector.
    EXPECT_EQ(target->codes.size(), 1u);
    EXPECT_EQ(server.requestCount(), 3u);
    bySelector->release();
    both->release();
    neither->release();
    // The requests have to be released first, since each one that named the target held a
    // reference to it.
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target->release();
}

TEST_F(HttpClientTest, EachTransferUsesTheTimeoutInForceWhenItStarts)
{
    // The server says nothing for three seconds: well within sixty seconds
    // of silence. The impatient transfer asks one that never answers, so
    // that only its time-out, not the machine's pace, ends it.
    LoopbackServer server;
    server.route("/slow", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "late");
        response.delay = std::chrono::seconds(3);
        return response;
    });
    server.route("/silent", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "never");
        response.delay = std::chrono::hours(1); // cut short when the server stops
        return response;
    });
    client->setConnectTimeout(1);
    Outcome impatient = fetch(server.url("/silent"));
    // Changed between the two transfers: had the one second stayed in force, the three silent
    // seconds of /slow would end the second transfer as well.
    client->setConnectTimeout(60);
    Outcome patient = fetch(server.url("/slow"));

    EXPECT_FALSE(impatient.succeeded);
    EXPECT_EQ(impatient.code, -1);
    EXPECT_TRUE(patient.succeeded);
    EXPECT_EQ(patient.body, "late");
}

TEST_F(HttpClientTest, RequestsRunAtOnceAndAnswerInTheOrderTheyEnd)
{
    LoopbackServer server;
    fw::test::Gate firstMayAnswer;
    server.route("/first", [&](const ServerRequest&) {
        firstMayAnswer.wait();
        return ServerResponse::text(200, "first");
    });
    server.route("/second", [&](const ServerRequest&) {
        // Both are in the server at the same time before either answers.
        server.waitForActiveRequests(2);
        return ServerResponse::text(200, "second");
    });
    std::vector<std::string> order;
    HttpResponse* kept = nullptr;
    auto makeRequest = [&](const std::string& path) {
        auto* request = new HttpRequest();
        request->setUrl(server.url(path));
        // Keeps the first response to arrive beyond its callback by taking a reference, so that
        // the counts below can show who holds what.
        request->setResponseCallback([&order, &kept](HttpClient*, HttpResponse* response) {
            order.emplace_back(response->getResponseData().begin(), response->getResponseData().end());
            if (!kept) {
                kept = response;
                kept->retain();
            }
        });
        return request;
    };
    HttpRequest* first = makeRequest("/first");
    HttpRequest* second = makeRequest("/second");
    client->send(first);
    client->send(second);

    // /first cannot answer while its gate is shut, so the single answer seen here must be the
    // second one, although it was sent later.
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 1; }));
    firstMayAnswer.open();
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));

    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(server.peakActiveRequests(), 2);
    // Two connections at once: the second request did not wait for the connection of the first.
    EXPECT_EQ(server.peakConnections(), 2);
    // Delivery gave back everything it took.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u); // the kept response still holds it
    // Only the reference taken in the callback is left.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // Freeing the response also gives back its hold on the request, which takes the count from two
    // to one.
    kept->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}

TEST_F(HttpClientTest, OnlyTheLastAnswerOnAConnectionCounts)
{
    LoopbackServer server;
    // The redirect carries a field and a body of its own, so anything left over from it would show
    // in the outcome.
    server.route("/moved", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::redirect(302, "/final");
        response.headers.emplace_back("X-From", "redirect");
        response.body = "first answer's body";
        return response;
    });
    server.route("/final", [](const ServerRequest&) { return ServerResponse::text(200, "final"); });
    server.route("/hints", [](const ServerRequest&) {
        ServerResponse response;
        // An interim answer and the final one in a single stream: the status line of the second
        // has to drop the Link field of the first.
        response.raw = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>\r\n\r\n"
                       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfinal";
        return response;
    });
    for (const char* path : {"/moved", "/hints"}) {
        Outcome outcome = fetch(server.url(path));
        EXPECT_EQ(outcome.code, 200) << path;
        EXPECT_EQ(outcome.body, "final") << path;
        // The line feed after OK shows that fields of the final answer follow, so the header was
        // not simply emptied.
        EXPECT_THAT(outcome.header, StartsWith("HTTP/1.1 200 OK\n")) << path;
        EXPECT_THAT(outcome.header, ::testing::Not(HasSubstr("X-From"))) << path;
        EXPECT_THAT(outcome.header, ::testing::Not(HasSubstr("Link"))) << path;
    }
}

TEST_F(HttpClientTest, AnAnswerPastTheMaximumSizeFailsTheTransfer)
{
    LoopbackServer server;
    const size_t limit = 4096;
    auto body = [](size_t size) { return std::string(size, 'b'); };
    server.route("/sized", [&](const ServerRequest& request) {
        // The number after the question mark is the size of the body: /sized?4097 answers with
        // 4097 bytes.
        return ServerResponse::text(200, body(std::stoul(request.query)));
    });
    server.route("/chunked", [&](const ServerRequest& request) {
        ServerResponse response = ServerResponse::text(200, body(std::stoul(request.query)));
        response.chunked = true;
        return response;
    });
    server.route("/gzip", [&](const ServerRequest& request) {
        // Small on the wire, large once decoded.
        ServerResponse response = ServerResponse::text(200, body(std::stoul(request.query)));
        response.gzip = true;
        return response;
    });
    // A hundred fields with values of 100 bytes each make more than 10000 bytes with an empty
    // body, so the limit has to count header lines as well.
    server.route("/headers", [&](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "");
        for (int i = 0; i < 100; ++i) {
            response.headers.emplace_back("X-Field-" + std::to_string(i), std::string(100, 'h'));
        }
        return response;
    });
    struct Case {
        const char* target;
        bool fits;
    };
    // The same limit of 4096 is met from every side: a length announced in advance, one that is
    // not, a body that grows when decoded, and fields alone. 4097 is just one byte too many.
    const Case cases[] = {
        {"/sized?4000", true},    {"/sized?4097", false}, {"/sized?1000000", false}, {"/chunked?3000", true},
        {"/chunked?5000", false}, {"/gzip?3000", true},   {"/gzip?100000", false},   {"/headers", false},
    };
    client->setMaxAnswerSize(limit);
    EXPECT_EQ(client->getMaxAnswerSize(), limit);
    for (const Case& c : cases) {
        Outcome outcome = fetch(server.url(c.target));
        EXPECT_EQ(outcome.succeeded, c.fits) << c.target;
        if (c.fits) {
            EXPECT_EQ(outcome.code, 200) << c.target;
            // Reads the expected size back from the target, so /gzip?3000 must yield 3000 decoded
            // bytes.
            EXPECT_EQ(outcome.body.size(),
                      std::stoul(std::string(c.target).substr(std::string(c.target).find('?') + 1)))
                << c.target;
        } else {
            EXPECT_EQ(outcome.code, -1) << c.target;
            // What had arrived before the limit was hit is not handed out.
            EXPECT_EQ(outcome.body, "") << c.target;
            EXPECT_EQ(outcome.error, "the answer is larger than 4096 bytes") << c.target;
        }
    }
    client->setMaxAnswerSize(HttpClient::kDefaultMaxAnswerSize);
    EXPECT_EQ(HttpClient::kDefaultMaxAnswerSize, size_t(64) << 20);
    // Refused above under 4096 bytes, the same answer fits the default of 64 << 20, which is
    // 67108864.
    EXPECT_TRUE(fetch(server.url("/sized?1000000")).succeeded);
}

TEST_F(HttpClientTest, TheTotalTimeoutBoundsAWholeTransfer)
{
    // The server says nothing for three seconds: well within the idle
    // time-out of sixty. The bounded transfer asks one that never answers,
    // so that only its bound of one second, not the machine's pace, ends it.
    LoopbackServer server;
    server.route("/slow", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "late");
        response.delay = std::chrono::seconds(3);
        return response;
    });
    server.route("/silent", [](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, "never");
        response.delay = std::chrono::hours(1); // cut short when the server stops
        return response;
    });
    EXPECT_EQ(client->getTotalTimeout(), HttpClient::kDefaultTotalTimeout);
    // With the idle time-out this far away, it cannot be what ends the silent transfer.
    client->setConnectTimeout(60);
    client->setTotalTimeout(1);
    Outcome bounded = fetch(server.url("/silent"));
    // Zero means no bound, so the three seconds of /slow are accepted again.
    client->setTotalTimeout(0);
    Outcome unbounded = fetch(server.url("/slow"));

    EXPECT_FALSE(bounded.succeeded);
    EXPECT_EQ(bounded.code, -1);
    // Leaves out the first letter so that both "Timed out" and "timed out" match.
    EXPECT_THAT(bounded.error, HasSubstr("imed out"));
    EXPECT_TRUE(unbounded.succeeded);
    EXPECT_EQ(unbounded.body, "late");
}

TEST_F(HttpClientTest, CompressedAnswersArriveDecoded)
{
    LoopbackServer server;
    const std::string text(5000, 'z');
    server.route("/gz", [&](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, text);
        response.gzip = true;
        return response;
    });
    server.route("/chunked", [&](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, text);
        response.chunked = true;
        return response;
    });
    // Both encodings must be undone before the body reaches the callback: 5000 plain bytes either
    // way.
    EXPECT_EQ(fetch(server.url("/gz")).body, text);
    EXPECT_EQ(fetch(server.url("/chunked")).body, text);
}

TEST_F(HttpClientTest, AnswersInFlightWhenTheDirectorIsReplacedAreLetGo)
{
    LoopbackServer server;
    fw::test::Gate mayAnswer;
    server.route("/held", [&](const ServerRequest&) {
        mayAnswer.wait();
        return ServerResponse::text(200, "late");
    });
    server.route("/", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    Outcome stale;
    HttpRequest* request = newRequest(Type::GET, server.url("/held"), stale);
    client->send(request);
    // Makes sure the request has reached the server, so that it really is in flight when the
    // director goes.
    ASSERT_TRUE(server.waitForActiveRequests(1));

    // end() and the main loop after it take the old director down while the gate still holds the
    // answer back. Opening the gate earlier could let the answer through in time.
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    mayAnswer.open();
    // Frames run here belong to the new director; the wait is over once the transfer's thread has
    // finished.
    ASSERT_TRUE(pumpUntil([this] { return client->getThreadCount() == 1; }));

    // The next request goes through the new director; the stale answer is
    // dropped with the old scheduler, without a call and without a leak.
    Outcome fresh = fetch(server.url("/"));
    EXPECT_TRUE(fresh.succeeded);
    EXPECT_EQ(stale.calls, 0);
    // Only the test's own reference is left, so the client has let go of the request although its
    // callback never ran.
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
}

} // namespace
} // namespace fw::network::test

/*
 * Drives fw.XMLHttpRequest from Lua scripts against a loopback HTTP server and checks the
 * properties, events, headers and bodies the scripts then see. Requests run on other threads and
 * their answers are handled in frames, so a test registers its routes, sends, and pumps frames
 * until the handler has added the expected entries to `events`. The native object and the server's
 * list of received requests serve for checks made outside Lua. HttpClient is one instance shared
 * by the tests, so a setting changed on it must be put back and its threads must finish before the
 * next test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "2d/core/Director.h"
#include "LoopbackServer.h"
#include "LuaScriptTest.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/network/LuaMinXmlHttpRequest.h"
#include "scripting/lua-bindings/manual/network/lua_network_module.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw::test {
namespace {

using network::HttpClient;
using network::HttpRequest;

// A Lua engine with the network module, a loopback server, and the global
// `events` that the scripts' handlers append to.
class XmlHttpRequestTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would use a state that may not be there.
        if (HasFatalFailure()) {
            return;
        }
        register_network_module(L());
        // A request from `fresh` already reports to `record`, and is opened only if a method is
        // given. Tests may reset `events` to a new table because `record` looks the global up at
        // each call.
        run("events = {}\n"
            "function record(e) events[#events + 1] = e end\n"
            "function fresh(method, path)\n"
            "  local x = fw.XMLHttpRequest:new()\n"
            "  x:registerScriptHandler(record)\n"
            "  if method then x:open(method, base .. path) end\n"
            "  return x\n"
            "end");
        // Can follow the chunk that defines `fresh`, which reads `base` only when called.
        run("base = '" + server.url("") + "'");
    }
    void TearDown() override
    {
        // No request thread outlives its test, and the last answers are
        // handled (a thread queues its answer before it counts itself out).
        EXPECT_TRUE(pumpUntil([] { return HttpClient::getInstance()->getThreadCount() == 1; }));
        frame();
        LuaScriptTest::TearDown();
    }

    // Runs frames until the handlers recorded n events; they as one text.
    std::string waitForEvents(size_t n)
    {
        // The count must match exactly, so a test either resets `events` before a new send or asks
        // for the running total. A surplus event makes the wait fail.
        EXPECT_TRUE(pumpUntil([&] { return value("#events") == std::to_string(n); }));
        return value("table.concat(events, ',')");
    }

    // The native object a global holds.
    LuaMinXmlHttpRequest* native(const char* global)
    {
        lua_getglobal(L(), global);
        // The pointer outlives the pop because the global still refers to the object; use it only
        // while that holds.
        void* raw = tolua_tousertype(L(), -1, nullptr);
        lua_pop(L(), 1);
        // The userdata is read as a Ref pointer, so the void pointer goes back to Ref before the
        // downcast. A direct cast to the derived type would be wrong if its Ref part did not sit
        // at the start.
        return static_cast<LuaMinXmlHttpRequest*>(static_cast<Ref*>(raw));
    }

    // As a member it is destroyed after TearDown, so it is still there while TearDown waits for
    // the request threads.
    LoopbackServer server;
};

TEST_F(XmlHttpRequestTest, ANewRequestStartsUnsent)
{
    run("x = fw.XMLHttpRequest:new()");
    EXPECT_EQ(value("x.readyState"), "0");
    EXPECT_EQ(value("x.status"), "0");
    EXPECT_EQ(value("x.responseType"), "0");
    EXPECT_EQ(value("x.timeout"), "0");
    EXPECT_EQ(value("x.withCredentials"), "true");
    EXPECT_EQ(value("x.statusText"), "");
    EXPECT_EQ(value("x.responseText"), "");
    // The fraction is cut off, not rounded: 2.9 is read back as 2.
    run("x.responseType = 2.9; x.timeout = 7; x.withCredentials = false");
    EXPECT_EQ(value("x.responseType .. ' ' .. x.timeout .. ' ' .. tostring(x.withCredentials)"), "2 7 false");
}

TEST_F(XmlHttpRequestTest, NumbersOutsideTheRangeAreClampedToIt)
{
    // Both properties hold 0 to 4294967295. The value 4294967296, one past the top, becomes
    // 4294967295; negative numbers become 0, and so does 0/0, which is not a number and compares
    // false with any bound.
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"1e30", "4294967295"}, {"math.huge", "4294967295"}, {"4294967296", "4294967295"}, {"-5", "0"}, {"-1e30", "0"},
        {"0/0", "0"},
    };
    run("x = fw.XMLHttpRequest:new()");
    for (const auto& c : cases) {
        run(std::string("x.timeout = ") + c.given + "; x.responseType = " + c.given);
        EXPECT_EQ(value("x.timeout"), c.kept) << c.given;
        EXPECT_EQ(value("x.responseType"), c.kept) << c.given;
    }
}

TEST_F(XmlHttpRequestTest, OpenReadsTheMethodExactlyAndAJsonEnding)
{
    struct Case {
        const char* method;
        const char* url;
        HttpRequest::Type type;
        const char* responseType;
    };
    // A method counts in all capitals or all small letters, but "Get" and "Delete" give UNKNOWN.
    // The ending in "a.json" moves responseType to 4, while the bare ".json" opened with "Get"
    // leaves it at 0.
    const Case cases[] = {
        {"GET", "http://h/data.json", HttpRequest::Type::GET, "4"},
        {"get", "a.json", HttpRequest::Type::GET, "4"},
        {"Get", ".json", HttpRequest::Type::UNKNOWN, "0"},
        {"post", "http://h/", HttpRequest::Type::POST, "0"},
        {"PUT", "http://h/", HttpRequest::Type::PUT, "0"},
        {"DELETE", "http://h/", HttpRequest::Type::DELETE, "0"},
        {"Delete", "http://h/", HttpRequest::Type::UNKNOWN, "0"},
    };
    for (const Case& c : cases) {
        run(std::string("x = fw.XMLHttpRequest:new(); x:open('") + c.method + "', '" + c.url + "')");
        EXPECT_EQ(native("x")->getHttpRequest()->getRequestType(), c.type) << c.method;
        EXPECT_EQ(native("x")->getHttpRequest()->getUrl(), c.url) << c.method;
        EXPECT_EQ(value("x.responseType"), c.responseType) << c.url;
        // Holds for the UNKNOWN methods too: open does not refuse them.
        EXPECT_EQ(value("x.readyState"), "1");
    }
}

TEST_F(XmlHttpRequestTest, OnlyPostAndPutSendTheirDataAndHeadersGoOutJoined)
{
    server.route("/", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    // Both requests leave in one chunk, without waiting for each other, so they may reach the
    // server in either order.
    run("x = fresh('GET', '/') x:send('ignored')\n"
        "y = fresh('POST', '/') y:setRequestHeader('A', '1') y:setRequestHeader('A', '2')\n"
        "y:setRequestHeader('B', 'b') y:send('a=\\0b')");
    waitForEvents(2);
    // Sent only after both earlier answers were handled, which makes it the third record at the
    // server.
    run("y:open('POST', base .. '/') y:send()");
    waitForEvents(3);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Tells the first two records apart by method, since their order is not fixed.
    const ServerRequest& get = requests[0].method == "GET" ? requests[0] : requests[1];
    const ServerRequest& post = requests[0].method == "GET" ? requests[1] : requests[0];
    EXPECT_EQ(get.body, "");
    // The length is given because the body holds a zero byte: 'a', '=', 0 and 'b' make 4 bytes,
    // where a plain literal would end after 2.
    EXPECT_EQ(post.body, std::string("a=\0b", 4));
    // Setting A twice joins the values with a comma into one line instead of replacing the first
    // or sending two lines.
    EXPECT_THAT(post.headerLines, ::testing::IsSupersetOf({"A: 1,2", "B: b"}));
    // The fields stay for the next send; the data does not.
    EXPECT_THAT(requests[2].headerLines, ::testing::Contains("A: 1,2"));
    EXPECT_EQ(requests[2].body, "");
}

TEST_F(XmlHttpRequestTest, AnAnswerSetsStatusStateBodyAndHeaders)
{
    const std::string text = "the body";
    server.route("/page", [&](const ServerRequest&) {
        ServerResponse response;
        // Written raw to control the reason phrase and the only header field; with no
        // Content-Length, the body ends when the connection closes.
        response.raw = "HTTP/1.1 200 Fine\r\nContent-Type: text/html\r\n\r\n" + text;
        return response;
    });
    server.route("/gzip", [&](const ServerRequest&) { return ServerResponse::text(200, compress(text)); });
    server.route("/zlib",
                 [&](const ServerRequest&) { return ServerResponse::text(200, compress(text, Compression::Zlib)); });
    // A gzip header over bytes that do not inflate.
    server.route("/broken", [](const ServerRequest&) {
        // The explicit 15 is 4 header bytes plus 11 of text; without it the string would end at
        // the zero in the header.
        return ServerResponse::text(200, std::string("\x1f\x8b\x08\x00not deflate", 15));
    });
    server.route("/missing", [](const ServerRequest&) { return ServerResponse::text(404, "gone"); });
    server.route("/empty", [](const ServerRequest&) { return ServerResponse::text(200, ""); });

    struct Case {
        const char* path;
        bool unzip;
        const char* event;
        const char* readyState;
        const char* status;
        std::string body;
    };
    // SUCCESS says that the transfer completed, not that the answer was good: a 404 and an empty
    // 200 also report it, but leave status 0 and readyState 1. The 404's body is still readable
    // with unzip off.
    const Case cases[] = {
        // With unzip on, a body that is not a zlib or gzip stream reads empty.
        {"/page", true, "SUCCESS", "4", "200", ""},
        {"/page", false, "SUCCESS", "4", "200", text},
        {"/gzip", true, "SUCCESS", "4", "200", text},
        {"/zlib", true, "SUCCESS", "4", "200", text},
        {"/gzip", false, "SUCCESS", "4", "200", compress(text)},
        {"/broken", true, "SUCCESS", "4", "200", ""},
        {"/missing", true, "SUCCESS", "1", "0", ""},
        {"/missing", false, "SUCCESS", "1", "0", "gone"},
        {"/empty", true, "SUCCESS", "1", "0", ""},
    };
    for (const Case& c : cases) {
        run("events = {} x = fresh('GET', '" + std::string(c.path) + "') x:setUnzip(" + (c.unzip ? "true" : "false") +
            ") x:send()");
        EXPECT_EQ(waitForEvents(1), c.event) << c.path;
        EXPECT_EQ(value("x.readyState"), c.readyState) << c.path;
        EXPECT_EQ(value("x.status"), c.status) << c.path;
        EXPECT_EQ(value("x.responseText"), c.body) << c.path << " unzip " << c.unzip;
    }

    run("events = {} x = fresh('GET', '/page') x:send()");
    waitForEvents(1);
    // The server sent "200 Fine", so the text does not come from its reason phrase.
    EXPECT_EQ(value("x.statusText"), "200 OK");
    // The value keeps the space that followed the colon, and the listing adds ": " between name
    // and value, hence two spaces.
    EXPECT_EQ(value("x:getAllResponseHeaders()"), "Content-Type:  text/html\n");
    EXPECT_EQ(value("x:getResponseHeader('Content-Type')"), " text/html");
    // Names are matched by exact case.
    EXPECT_EQ(value("x:getResponseHeader('content-type')"), "nil");
}

TEST_F(XmlHttpRequestTest, TheResponseTakesTheFormOfItsType)
{
    server.route("/bytes", [](const ServerRequest&) { return ServerResponse::text(200, std::string("A\0B", 3)); });
    // Unzip must be off, as these plain bytes would otherwise read empty.
    run("x = fresh('GET', '/bytes') x:setUnzip(false) x:send()");
    waitForEvents(1);
    struct Case {
        int type;
        const char* response;
    };
    // One answer is read in every form, since the type may change after it arrived. Type 1 gives
    // an array of byte values, type 3 stops at the zero byte, and the others, even the unlisted 9,
    // give all three bytes.
    const Case cases[] = {
        {0, "A\0B"}, {1, "65 0 66"}, {2, "A\0B"}, {3, "A"}, {4, "A\0B"}, {9, "A\0B"},
    };
    for (const Case& c : cases) {
        run("x.responseType = " + std::to_string(c.type));
        // A const char pointer loses the literal's length, so it is restored here: 1 byte for type
        // 3, otherwise 3. The type 1 text has no zero byte and is read as it stands.
        std::string expected = c.type == 1 ? c.response : std::string(c.response, c.type == 3 ? 1 : 3);
        EXPECT_EQ(value("type(x.response) == 'table' and table.concat(x.response, ' ') or x.response"), expected)
            << c.type;
    }
}

TEST_F(XmlHttpRequestTest, AFailedTransferReportsAnError)
{
    // The second open replaces the address that `fresh` had set.
    run("x = fresh('GET', '/') x:open('GET', 'http://127.0.0.1:1/') x:send()");
    EXPECT_EQ(waitForEvents(1), "ERROR");
    EXPECT_EQ(value("x.status"), "-1");
    EXPECT_EQ(value("x.readyState"), "1");
    for (const char* type : {"1", "4"}) {
        run(std::string("x.responseType = ") + type);
        EXPECT_EQ(value("x.response"), "nil") << type;
    }
    // A script that never set a time-out sends with none.
    EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), 0);
    EXPECT_EQ(HttpClient::getInstance()->getReadTimeout(), 0);
}

TEST_F(XmlHttpRequestTest, ABodyIsInflatedOnlyUpToTheClientsAnswerBound)
{
    // A few hundred bytes on the wire that inflate to 100,000.
    const std::string large(100000, 'z');
    server.route("/bomb", [&](const ServerRequest&) { return ServerResponse::text(200, compress(large)); });
    server.route("/zlib-bomb",
                 [&](const ServerRequest&) { return ServerResponse::text(200, compress(large, Compression::Zlib)); });
    server.route("/fits", [&](const ServerRequest&) { return ServerResponse::text(200, compress("small")); });
    struct Case {
        const char* path;
        bool unzip;
        const char* event;
        const char* status;
        std::string body;
    };
    // The bound of 4096 applies to the inflated size as well: 100,000 bytes fail with unzip on,
    // while the same answer left compressed is small enough to pass.
    const Case cases[] = {
        {"/bomb", true, "ERROR", "-1", ""},
        {"/zlib-bomb", true, "ERROR", "-1", ""},
        {"/bomb", false, "SUCCESS", "200", compress(large)},
        {"/fits", true, "SUCCESS", "200", "small"},
    };
    HttpClient* client = HttpClient::getInstance();
    // Changes the shared client. Keep fatal checks out of the lines before the reset, since one
    // would return early and leave the small bound to later tests.
    client->setMaxAnswerSize(4096);
    for (const Case& c : cases) {
        run("events = {} x = fresh('GET', '" + std::string(c.path) + "') x:setUnzip(" + (c.unzip ? "true" : "false") +
            ") x:send()");
        EXPECT_EQ(waitForEvents(1), c.event) << c.path;
        EXPECT_EQ(value("x.status"), c.status) << c.path;
        EXPECT_EQ(value("x.responseText"), c.body) << c.path;
    }
    client->setMaxAnswerSize(HttpClient::kDefaultMaxAnswerSize);
    // Unzip is on unless a script turns it off, so this body is inflated without a setUnzip call,
    // now within the default bound.
    run("events = {} x = fresh('GET', '/bomb') x:send()");
    EXPECT_EQ(waitForEvents(1), "SUCCESS");
    EXPECT_EQ(value("x.responseText"), large);
}

TEST_F(XmlHttpRequestTest, AnAbortedRequestsAnswerIsDropped)
{
    Gate firstMayAnswer;
    server.route("/slow", [&](const ServerRequest&) {
        // Holds the first answer back until the second has been handled, which fixes the order in
        // which they arrive.
        firstMayAnswer.wait();
        return ServerResponse::text(200, "stale");
    });
    server.route("/fast", [](const ServerRequest&) { return ServerResponse::text(200, "fresh"); });
    run("x = fresh('GET', '/slow') x:setUnzip(false) x:send() x:abort()");
    EXPECT_EQ(value("x.readyState"), "0");
    // Makes sure the aborted request really reached the server and is still unanswered when the
    // object is used again.
    ASSERT_TRUE(server.waitForActiveRequests(1));
    // Opened and sent again before the stale answer comes back.
    run("x:open('GET', base .. '/fast') x:send()");
    EXPECT_EQ(waitForEvents(1), "SUCCESS");
    firstMayAnswer.open();
    EXPECT_TRUE(pumpUntil([] { return HttpClient::getInstance()->getThreadCount() == 1; }));
    // The stale answer is queued before its thread is counted out, so this frame handles it; only
    // then does an unchanged event list prove that it was dropped.
    frame();
    EXPECT_EQ(value("table.concat(events, ',')"), "SUCCESS");
    EXPECT_EQ(value("x.responseText"), "fresh");

    // The same without a second send: no event may follow, and the state stays unsent.
    run("events = {} x = fresh('GET', '/fast') x:send() x:abort()");
    EXPECT_TRUE(pumpUntil([] { return HttpClient::getInstance()->getThreadCount() == 1; }));
    frame();
    EXPECT_EQ(value("#events"), "0");
    EXPECT_EQ(value("x.readyState"), "0");
}

TEST_F(XmlHttpRequestTest, ARequestTheScriptDropsStillAnswersThenGoes)
{
    server.route("/", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
    // The block ends the local's scope, so no script variable refers to the request when the
    // collector runs.
    run("do local x = fresh('GET', '/') x:send() end collectgarbage() collectgarbage()");
    // No frame has run since the send, so the answer cannot have been handled yet, and the handler
    // must have survived the collection.
    EXPECT_FALSE(ScriptHandlerMgr::getInstance()->getObjectHandlers().empty());
    EXPECT_EQ(waitForEvents(1), "SUCCESS");
    // Its handler went with it.
    EXPECT_TRUE(ScriptHandlerMgr::getInstance()->getObjectHandlers().empty());
}

TEST_F(XmlHttpRequestTest, WrongArgumentCountsRaise)
{
    run("x = fw.XMLHttpRequest:new()");
    struct Case {
        const char* code;
        const char* error;
    };
    // The counts leave out self: x:open('GET') passes one argument where two are needed.
    const Case cases[] = {
        {"x:open('GET')", "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {"x:setRequestHeader('A')",
         "'setRequestHeader' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {"x:getAllResponseHeaders(1)",
         "'getAllResponseHeaders' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
        {"x:getResponseHeader()",
         "'getResponseHeader' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {"x:registerScriptHandler()",
         "'registerScriptHandler' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {"x:unregisterScriptHandler(1)",
         "'unregisterScriptHandler' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
        {"fw.XMLHttpRequest:new(1)", "XMLHttpRequest has wrong number of arguments: 1, was expecting 0 \n"},
        {"fw.XMLHttpRequest.open(fw.Ref, 'GET', 'u')", "invalid 'self' in function 'lua_XMLHttpRequest_open'"},
        {"x:open('GET', 'u', true, 'ignored')", ""},
        {"x:abort(1) x:setUnzip() x:send(1, 2)", ""},
    };
    for (const Case& c : cases) {
        // Only the end is compared, because Lua can put the chunk's name and line in front of a
        // message.
        EXPECT_THAT(errorOf(c.code), ::testing::EndsWith(c.error)) << c.code;
    }
    EXPECT_EQ(value("x.readyState"), "1");
}

TEST_F(XmlHttpRequestTest, TheModuleNeedsAGlobalTable)
{
    // Uses a bare state instead of the fixture's, where the module is already installed. No
    // libraries are opened, so _G exists only as the number set here.
    lua_State* l = luaL_newstate();
    lua_pushnumber(l, 1);
    lua_setglobal(l, "_G");
    // The result is 1 here as well, so the missing `fw` is what shows that nothing was installed.
    EXPECT_EQ(register_network_module(l), 1);
    lua_getglobal(l, "fw");
    EXPECT_TRUE(lua_isnil(l, -1));
    lua_close(l);
}

} // namespace
} // namespace fw::test

// fw.WebSocket as scripts use it, against the loopback WebSocket server: the
// creators and the protocols they offer, messages both ways, the handlers
// and their kinds, close from a script, collection, and the argument tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HoldingRelay.h"
#include "LoopbackServer.h"
#include "LuaScriptTest.h"
#include "WebSocketTestServer.h"
#include "base/fwArray.h"
#include "base/fwString.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/network/lua_network_module.h"

namespace fw::test {
namespace {

// A Lua engine with the network module, the loopback WebSocket server, and
// the global `events` that `watch` makes a socket's four handlers append to
// ("open:", "message:<text>" or "message:{1,2}", "close:", "error:").
class WebSocketScriptTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        register_network_module(L());
        run("events = {}\n"
            "function describe(v)\n"
            "  if type(v) == 'table' then return '{' .. table.concat(v, ',') .. '}' end\n"
            "  return tostring(v)\n"
            "end\n"
            "function recorder(name) return function(v) events[#events + 1] = name .. ':' .. describe(v) end end\n"
            "function watch(ws)\n"
            "  ws:registerScriptHandler(recorder('open'), 0)\n"
            "  ws:registerScriptHandler(recorder('message'), 1)\n"
            "  ws:registerScriptHandler(recorder('close'), 2)\n"
            "  ws:registerScriptHandler(recorder('error'), 3)\n"
            "  return ws\n"
            "end");
        run("echo = '" + server.url("/echo") + "'");
    }
    void TearDown() override
    {
        // Sockets still referenced are closed and collected with the state.
        run("collectgarbage() collectgarbage()");
        LuaScriptTest::TearDown();
    }

    std::string events() { return value("table.concat(events, '|')"); }

    // Runs frames until the handlers recorded n events; they as one text.
    std::string waitForEvents(size_t n)
    {
        EXPECT_TRUE(pumpUntil([&] { return value("#events") == std::to_string(n); })) << events();
        return events();
    }

    WebSocketTestServer server;
};

TEST_F(WebSocketScriptTest, AScriptOpensSendsReceivesAndCloses)
{
    // The server's handshake answer waits until the script has seen the
    // socket connecting.
    HoldingRelay relay(static_cast<uint16_t>(server.port()));
    run("ws = watch(fw.WebSocket:create('" + relay.url("ws", "/echo") + "'))");
    ASSERT_TRUE(relay.waitUntilHolding());
    EXPECT_EQ(value("ws:getReadyState()"), "0");
    relay.release();
    EXPECT_EQ(waitForEvents(1), "open:");
    EXPECT_EQ(value("ws:getReadyState()"), "1");

    struct Case {
        const char* sent;     // a Lua string literal
        const char* received; // as the message handler records it
        bool binary;
        size_t size;
    };
    const Case cases[] = {
        {"'hello'", "message:hello", false, 5},
        {"''", "message:", false, 0},
        {"'a\\0b'", "message:{97,0,98}", true, 3},
        {"'\\0\\1\\255'", "message:{0,1,255}", true, 3},
    };
    size_t expectedEvents = 1;
    for (const Case& c : cases) {
        run(std::string("events = {'open:'} ws:sendString(") + c.sent + ")");
        expectedEvents = 2;
        EXPECT_EQ(waitForEvents(expectedEvents), std::string("open:|") + c.received) << c.sent;
        ASSERT_FALSE(server.frames().empty());
        const ReceivedFrame frame = server.frames().back();
        EXPECT_EQ(frame.binary, c.binary) << c.sent;
        EXPECT_EQ(frame.size, c.size) << c.sent;
    }

    // The close handler has run by the time close returns; a second close
    // does nothing.
    run("events = {} ws:close() afterClose = table.concat(events, '|') ws:close()");
    EXPECT_EQ(value("afterClose"), "close:");
    EXPECT_EQ(value("ws:getReadyState()"), "3");
    frame();
    EXPECT_EQ(events(), "close:");
}

TEST_F(WebSocketScriptTest, AConnectionThatFailsReportsAnErrorThenAClose)
{
    run("ws = watch(fw.WebSocket:create('ws://127.0.0.1:0/'))");
    EXPECT_EQ(waitForEvents(2), "error:|close:");
    EXPECT_EQ(value("ws:getReadyState()"), "3");
}

TEST_F(WebSocketScriptTest, AHandlerReplacesTheOneOfItsKindAndUnregisteringIsHarmless)
{
    const int before = functionReferences();
    run("ws = watch(fw.WebSocket:create(echo))\n"
        "ws:registerScriptHandler(recorder('second'), 1)\n"
        "ws:unregisterScriptHandler(3) ws:unregisterScriptHandler(3)\n"
        // A kind the socket never reports names no handler.
        "ws:registerScriptHandler(recorder('stray'), 4) ws:unregisterScriptHandler(7)");
    EXPECT_EQ(functionReferences(), before + 3) << "open, the second message handler, close";
    EXPECT_EQ(waitForEvents(1), "open:");
    run("ws:sendString('x')");
    EXPECT_EQ(waitForEvents(2), "open:|second:x");

    run("ws:unregisterScriptHandler(1)");
    EXPECT_EQ(functionReferences(), before + 2);
    run("ws:close()");
    EXPECT_EQ(events(), "open:|second:x|close:");
}

TEST_F(WebSocketScriptTest, AHandlerMayDropTheLastReferenceToItsSocket)
{
    run("ws = fw.WebSocket:create(echo)\n"
        "ws:registerScriptHandler(function() ws:sendString('bye') end, 0)\n"
        "ws:registerScriptHandler(function(m)\n"
        "  ws = nil collectgarbage() collectgarbage()\n"
        "  events[#events + 1] = 'dropped after ' .. m\n"
        "end, 1)");
    EXPECT_EQ(waitForEvents(1), "dropped after bye");
    EXPECT_TRUE(server.waitForOpenConnections(0)) << "collected with its connection";
}

TEST_F(WebSocketScriptTest, CollectingTheObjectDropsItsHandlersAndItsConnection)
{
    const int before = functionReferences();
    run("ws = watch(fw.WebSocket:create(echo))");
    waitForEvents(1);
    ASSERT_TRUE(server.waitForOpenConnections(1));
    EXPECT_EQ(functionReferences(), before + 4);

    run("ws = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(functionReferences(), before);
    EXPECT_TRUE(server.waitForOpenConnections(0));
    // A destroyed client tells nothing, not even its close.
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(events(), "open:");
}

// The protocols a creator offers, as the server's handshake request shows
// them.
TEST_F(WebSocketScriptTest, EachCreatorOffersItsProtocols)
{
    LoopbackServer http;
    http.route("/bare", [](const ServerRequest& request) {
        ServerResponse response;
        // Switches protocols without naming one and hangs up.
        response.raw = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Accept: " +
                       webSocketAccept(request.header("Sec-WebSocket-Key")) + "\r\n\r\n";
        return response;
    });
    std::string url = http.url("/bare");
    url.replace(0, 4, "ws");
    run("bare = '" + url + "'");

    // An array of old-API strings, as scripts get them from the engine; a
    // non-string element names nothing.
    tolua_usertype(L(), "FWArray");
    __Array* empty = __Array::create();
    __Array* names = __Array::create();
    names->addObject(__String::create("chat"));
    names->addObject(__Array::create());
    names->addObject(__String::create("superchat"));
    tolua_pushusertype(L(), static_cast<Ref*>(empty), "FWArray");
    lua_setglobal(L(), "emptyArray");
    tolua_pushusertype(L(), static_cast<Ref*>(names), "FWArray");
    lua_setglobal(L(), "names");

    struct Case {
        const char* create;
        const char* offered;
    };
    const Case cases[] = {
        {"fw.WebSocket:create(bare)", "default-protocol"},
        {"fw.WebSocket:createByAProtocol(bare, 'chat')", "chat"},
        {"fw.WebSocket:createByProtocolArray(bare, emptyArray)", "default-protocol"},
        {"fw.WebSocket:createByProtocolArray(bare, nil)", "default-protocol"},
        {"fw.WebSocket:createByProtocolArray(bare, names)", "chat, superchat"},
    };
    for (const Case& c : cases) {
        const size_t seen = http.requests().size();
        run(std::string("events = {} ws = watch(") + c.create + ")");
        EXPECT_TRUE(pumpUntil([&] { return value("events[#events]") == "close:"; })) << c.create;
        ASSERT_EQ(http.requests().size(), seen + 1) << c.create;
        EXPECT_EQ(http.requests().back().header("Sec-WebSocket-Protocol"), c.offered) << c.create;
    }
    run("emptyArray = nil names = nil ws = nil collectgarbage()");
}

TEST_F(WebSocketScriptTest, ArgumentsAreTestedTheWayTolua)
{
    run("ws = fw.WebSocket:create(echo)");
    struct Case {
        const char* code;
        const char* error; // the end of the text
    };
    const Case cases[] = {
        {"fw.WebSocket:create({})", "error in function 'create'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"fw.WebSocket.create(echo)",
         "error in function 'create'.\n     argument #1 is 'string'; 'fw.WebSocket' expected.\n"},
        {"fw.WebSocket:create(echo, 'extra')",
         "error in function 'create'.\n     argument #3 is 'string'; '[no object]' expected.\n"},
        {"fw.WebSocket:createByAProtocol(echo, {})",
         "error in function 'createByAProtocol'.\n     argument #3 is 'table'; 'string' expected.\n"},
        {"fw.WebSocket:createByProtocolArray(echo, {'chat'})",
         "error in function 'createByProtocolArray'.\n     argument #3 is 'table'; 'FWArray' expected.\n"},
        {"fw.WebSocket.getReadyState(5)",
         "error in function 'getReadyState'.\n     argument #1 is 'number'; 'fw.WebSocket' expected.\n"},
        {"ws:close(1)", "error in function 'close'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"ws:sendString({})", "error in function 'sendString'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"ws:registerScriptHandler('f', 1)",
         "error in function 'registerScriptHandler'.\n     argument #2 is 'string'; '[not function]' expected.\n"},
        {"ws:registerScriptHandler(print, 'x')",
         "error in function 'registerScriptHandler'.\n     argument #3 is 'string'; 'number' expected.\n"},
        {"ws:unregisterScriptHandler()",
         "error in function 'unregisterScriptHandler'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
        // tolua++ lets nil through as an object: only the state reads it.
        {"fw.WebSocket.close(nil)", "invalid 'self' in function 'lua_fw_WebSocket_close'"},
        {"fw.WebSocket.sendString(nil, 'x')", "invalid 'self' in function 'lua_fw_WebSocket_sendString'"},
        {"fw.WebSocket.registerScriptHandler(nil, print, 1)",
         "invalid 'self' in function 'lua_fw_WebSocket_registerScriptHandler'"},
        {"fw.WebSocket.unregisterScriptHandler(nil, 1)",
         "invalid 'self' in function 'lua_fw_WebSocket_unregisterScriptHandler'"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(errorOf(c.code), ::testing::EndsWith(c.error)) << c.code;
    }
    EXPECT_EQ(value("fw.WebSocket.getReadyState(nil)"), "-1");
}

} // namespace
} // namespace fw::test

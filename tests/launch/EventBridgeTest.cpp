// The event bridge: identifiers for built-in and custom names, delivery of
// one text to the registered Lua function, the log lines of what is missing
// or doubled, and the scripts' side of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "ZQHandlerHelper.h"
#include "lua_ZQHandlerHelper.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using shelltest::LogLines;
using shelltest::ShellSandbox;

// Checks how a bridge maps event names to numeric identifiers and carries one text at a time to
// the Lua function registered for it. Each test starts from the Lua state that SetUp prepares:
// handler() turns a recording closure into a reference a bridge can store, a send runs that
// closure, and heard() hands back what was recorded and empties the record. Some tests use a
// bridge of their own, others the process-wide one that scripts reach through getInstance. The
// helpers share a single Lua stack and expect it empty between calls.
class EventBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = fw::LuaEngine::getInstance();
        ASSERT_NE(engine, nullptr);
        fw::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        register_all_ZQHandlerHelper(L());
        // The recorder joins its tag and the arguments it gets with bars, so the tag "login"
        // called with "x" is heard as "login|x"; a second argument would show as another bar. The
        // traceback function keeps the last error message for luaText to read.
        ASSERT_EQ(run(R"(
            heard = {}
            function recorder(tag)
                return function(...)
                    local line = tag
                    for i = 1, select('#', ...) do line = line .. '|' .. tostring((select(i, ...))) end
                    heard[#heard + 1] = line
                    return 'ignored'
                end
            end
            lastError = ''
            function __G__TRACKBACK__(m) lastError = tostring(m) return m end
        )"),
                  0);
    }

    lua_State* L() { return engine->getLuaStack()->getLuaState(); }
    int run(const std::string& code)
    {
        const int result = engine->executeString(code.c_str());
        // Every chunk must leave the stack balanced, or later index-based reads would pick up the
        // wrong value. This is an EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(lua_gettop(L()), 0) << code;
        return result;
    }
    // A handler identifier for a recorder with the tag.
    int handler(const std::string& tag)
    {
        lua_getglobal(L(), "recorder");
        lua_pushstring(L(), tag.c_str());
        lua_call(L(), 1, 1);
        // The closure that recorder returned is on top of the stack, so the top is its index. The
        // reference has to be taken before the stack is cleared, as nothing else holds the
        // closure.
        const int id = toluafix_ref_function(L(), lua_gettop(L()), 0);
        lua_settop(L(), 0);
        return id;
    }
    // Reading drains the record, so each check sees only what arrived since the previous one.
    std::vector<std::string> heard()
    {
        std::vector<std::string> lines;
        lua_getglobal(L(), "heard");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L(), -1)); ++i) {
            lua_rawgeti(L(), -1, i);
            // The line is read as a C string and therefore ends at its first zero byte.
            lines.push_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        run("heard = {}");
        return lines;
    }
    std::string luaText(const char* global)
    {
        lua_getglobal(L(), global);
        // A global that is nil or a table has no text and gives an empty string; building a
        // std::string from the null pointer would be undefined.
        std::string text = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "";
        lua_pop(L(), 1);
        return text;
    }

    ShellSandbox sandbox;
    // Set in SetUp and not owned here; L() and run() dereference it, so neither works before that.
    fw::LuaEngine* engine = nullptr;
};

TEST_F(EventBridgeTest, CustomNamesGetIdentifiersFrom10019ThatAreNeverReused)
{
    ZQHandlerHelper bridge;
    bridge.addEventHandler("ShareToFB", 11);
    bridge.addEventHandler("ServerIDVerify", 12);
    LogLines log;
    // Registering a name again keeps its identifier, 10019, and replaces handler 11 with 13. These
    // handlers are plain numbers because nothing is sent in this test.
    bridge.addEventHandler("ShareToFB", 13);
    EXPECT_EQ(bridge.findCustomEventId("ShareToFB"), 10019);
    EXPECT_EQ(bridge.findCustomEventId("ServerIDVerify"), 10020);
    EXPECT_EQ(bridge.handlerFor(10019), 13);
    EXPECT_EQ(LogLines::lines(), std::vector<std::string>{"注册重复，请检查: 10019"});

    // Clearing the handlers keeps the names: 10019 and 10020 stay taken, so "Third" gets 10021.
    bridge.removeAllEventHandler();
    EXPECT_EQ(bridge.handlerFor(10019), 0);
    bridge.addEventHandler("Third", 14);
    EXPECT_EQ(bridge.findCustomEventId("Third"), 10021);
    EXPECT_EQ(bridge.findCustomEventId("ShareToFB"), 10019);
    // The name form looks at custom names only: a built-in name is custom here.
    bridge.addEventHandler("LOGIN", 15);
    EXPECT_EQ(bridge.findCustomEventId("LOGIN"), 10022);
    EXPECT_EQ(bridge.handlerFor(ZQEvent::LOGIN), 0);
    // Names are matched with their case, and -1 means that no custom name was found.
    EXPECT_EQ(bridge.findCustomEventId("login"), -1);
}

TEST_F(EventBridgeTest, ATextReachesItsHandlerExactlyAndTheStackIsEmptiedAfterwards)
{
    ZQHandlerHelper bridge;
    bridge.addEventHandler(ZQEvent::RECHARGEEND, handler("recharge"));
    // The third text is given its length, 10, so that the bytes after the zero are really part of
    // what is sent.
    const std::pair<std::string, std::string> cases[] = {
        {"SUCCESS", "recharge|SUCCESS"},
        {"", "recharge|"},
        {std::string("up to\0here", 10), "recharge|up to"},
        {"{\"uid\":\"\",\"token\":\"中文\"}", "recharge|{\"uid\":\"\",\"token\":\"中文\"}"},
    };
    for (const auto& c : cases) {
        bridge.sendEvent(ZQEvent::RECHARGEEND, c.first);
        EXPECT_EQ(lua_gettop(L()), 0);
        EXPECT_EQ(heard(), std::vector<std::string>{c.second});
    }
}

TEST_F(EventBridgeTest, WhatIsMissingIsLoggedAndNothingRuns)
{
    ZQHandlerHelper bridge;
    bridge.addEventHandler(ZQEvent::LOGIN, handler("login"));
    LogLines log;
    bridge.sendEvent(ZQEvent::LOGOUT, "x");
    bridge.removeEventHandler(ZQEvent::LOGOUT);
    // The native name form knows custom names only, and logs nothing.
    bridge.sendEvent("LOGIN", "x");
    bridge.sendEvent("NeverRegistered", "x");
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(LogLines::lines(), (std::vector<std::string>{"不存在的回调: 4", "不存在的注册: 4"}));

    bridge.removeEventHandler(ZQEvent::LOGIN);
    bridge.sendEvent(ZQEvent::LOGIN, "x");
    EXPECT_TRUE(heard().empty());
    // After a removal, a send is reported just as if nothing had ever been registered.
    EXPECT_EQ(LogLines::count("不存在的回调: 3"), 1);
}

TEST_F(EventBridgeTest, AHandlerThatFailsIsReportedAndTheBridgeGoesOn)
{
    ZQHandlerHelper bridge;
    ASSERT_EQ(run("failing = function(t) error('handler broke on ' .. t) end"), 0);
    lua_getglobal(L(), "failing");
    bridge.addEventHandler(ZQEvent::LUASCRIPT, toluafix_ref_function(L(), lua_gettop(L()), 0));
    lua_settop(L(), 0);
    bridge.sendEvent(ZQEvent::LUASCRIPT, "first");
    // Lua puts the chunk and line in front of the message, so the test searches for the text
    // instead of comparing the whole.
    EXPECT_NE(luaText("lastError").find("handler broke on first"), std::string::npos);
    EXPECT_EQ(lua_gettop(L()), 0);
    // This takes the failing handler's place under the same identifier, so only the new one hears
    // the next text.
    bridge.addEventHandler(ZQEvent::LUASCRIPT, handler("second"));
    bridge.sendEvent(ZQEvent::LUASCRIPT, "again");
    EXPECT_EQ(heard(), std::vector<std::string>{"second|again"});
}

TEST_F(EventBridgeTest, ScriptsRegisterBuiltInNamesAtTheirIdentifiers)
{
    ASSERT_EQ(run(R"(
        local bridge = ZQHandlerHelper:getInstance()
        bridge:addEventHandler("LOGIN", recorder("login"))
        bridge:sendEvent("LOGIN", "from a script")
    )"),
              0);
    EXPECT_NE(ZQHandlerHelper::getInstance()->handlerFor(ZQEvent::LOGIN), 0);
    EXPECT_EQ(heard(), std::vector<std::string>{"login|from a script"});
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LOGIN, "from native code");
    EXPECT_EQ(heard(), std::vector<std::string>{"login|from native code"});
    // Scripts resolve "LOGIN" to the built-in identifier, while the native name form searches
    // custom names and finds none.
    ZQHandlerHelper::getInstance()->sendEvent("LOGIN", "by name");
    EXPECT_TRUE(heard().empty());

    LogLines log;
    ASSERT_EQ(run(R"(
        local bridge = ZQHandlerHelper:getInstance()
        bridge:addEventHandler("LOGOUT", recorder("first"))
        bridge:addEventHandler("LOGOUT", recorder("second"))
        bridge:sendEvent("LOGOUT", "")
        bridge:sendEvent("NOBODY", "x")
        bridge:removeEventHandler("NOBODY")
    )"),
              0);
    EXPECT_EQ(heard(), std::vector<std::string>{"second|"});
    // A name unknown to the script side reaches the log as -1, for sending and for removing alike.
    EXPECT_EQ(LogLines::lines(),
              (std::vector<std::string>{"注册重复，请检查: 4", "不存在的回调: -1", "不存在的注册: -1"}));
}

TEST_F(EventBridgeTest, ScriptsCustomNamesFollowOneAnother)
{
    ASSERT_EQ(run(R"(
        local bridge = ZQHandlerHelper:getInstance()
        bridge:addEventHandler("Custom.A", recorder("a"))
        bridge:addEventHandler("Custom.B", recorder("b"))
        bridge:addEventHandler("Custom.A", recorder("a2"))
        bridge:sendEvent("Custom.A", "to a")
        bridge:removeEventHandler("Custom.B")
    )"),
              0);
    ZQHandlerHelper* bridge = ZQHandlerHelper::getInstance();
    const int a = bridge->findCustomEventId("Custom.A");
    // The process-wide bridge may already have given out identifiers in an earlier test, so only
    // the lower bound and the step from one name to the next are fixed.
    EXPECT_GE(a, 10019);
    EXPECT_EQ(bridge->findCustomEventId("Custom.B"), a + 1);
    // Removing the handler leaves the name its identifier; only the handler goes back to 0.
    EXPECT_EQ(bridge->handlerFor(a + 1), 0);
    EXPECT_EQ(heard(), std::vector<std::string>{"a2|to a"});
    // Native senders answer under the name.
    bridge->sendEvent("Custom.A", "{\"ret\":\"0\"}");
    EXPECT_EQ(heard(), std::vector<std::string>{"a2|{\"ret\":\"0\"}"});
}

TEST_F(EventBridgeTest, ABridgeMadeByAScriptIsItsOwn)
{
    ASSERT_EQ(run(R"(
        own = ZQHandlerHelper:new()
        own:addEventHandler("LOGIN", recorder("own login"))
        own:addEventHandler("Mine", recorder("own mine"))
        assert(tolua.type(own) == "ZQHandlerHelper")
    )"),
              0);
    lua_getglobal(L(), "own");
    // The pointer belongs to the script's object, which the global "own" keeps alive after the
    // pop. It must not be used once that global is cleared below.
    auto* own = static_cast<ZQHandlerHelper*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, ZQHandlerHelper::getInstance());
    EXPECT_NE(own->handlerFor(ZQEvent::LOGIN), 0);
    // Numbering is kept per bridge, so the first custom name here gets 10019 whatever the shared
    // bridge has given out.
    EXPECT_EQ(own->findCustomEventId("Mine"), 10019);
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LOGIN, "to the process's bridge");
    EXPECT_TRUE(heard().empty());
    own->sendEvent(ZQEvent::LOGIN, "to its own");
    EXPECT_EQ(heard(), std::vector<std::string>{"own login|to its own"});
    // Collected with its user data.
    ASSERT_EQ(run("own = nil collectgarbage() collectgarbage()"), 0);
}

TEST_F(EventBridgeTest, WrongArgumentsDoNothingExceptForRemovingAll)
{
    LogLines log;
    ASSERT_EQ(run(R"(
        local bridge = ZQHandlerHelper:getInstance()
        bridge:addEventHandler("LOGIN")
        bridge:addEventHandler("LOGIN", recorder("x"), 3)
        bridge:addEventHandler({}, recorder("x"))
        bridge:sendEvent("LOGIN")
        bridge:sendEvent("LOGIN", {})
        bridge:removeEventHandler()
        bridge:removeEventHandler({})
        assert(ZQHandlerHelper:getInstance(1) == nil)
        assert(ZQHandlerHelper:new(1) == nil)
        bridge:removeAllEventHandler()
    )"),
              0);
    EXPECT_EQ(ZQHandlerHelper::getInstance()->handlerFor(ZQEvent::LOGIN), 0);
    EXPECT_TRUE(heard().empty());
    // A send or removal that got as far as the bridge without a handler would have left a line, so
    // an empty log shows the calls were turned away earlier.
    EXPECT_TRUE(LogLines::lines().empty());

    // Unlike the calls above, these two raise Lua errors: a surplus argument to
    // removeAllEventHandler, and a number in place of the object. pcall keeps the messages for the
    // checks.
    ASSERT_EQ(run(R"(
        ok, message = pcall(function() ZQHandlerHelper:getInstance():removeAllEventHandler(5) end)
        ok2, message2 = pcall(function() ZQHandlerHelper.sendEvent(5, "LOGIN", "x") end)
    )"),
              0);
    // The comparison starts at the class name, which skips any position Lua put before it.
    EXPECT_EQ(luaText("message").substr(luaText("message").find("ZQHandlerHelper")),
              "ZQHandlerHelper has wrong number of arguments: 1, was expecting 0 \n");
    EXPECT_NE(luaText("message2").find("invalid 'self'"), std::string::npos);
}

TEST_F(EventBridgeTest, AFunctionlessRegistrationHoldsTheNameButCallsNothing)
{
    ASSERT_EQ(run(R"(ZQHandlerHelper:getInstance():addEventHandler("BINDING", "not a function"))"), 0);
    LogLines log;
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::BINDING, "x");
    EXPECT_TRUE(heard().empty());
    // A text pushed for a call that never took place would still be on the stack here.
    EXPECT_EQ(lua_gettop(L()), 0);
}

} // namespace

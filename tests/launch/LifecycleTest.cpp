// The delegate's background and foreground: the frames stop and restart and
// the scripts are told through the event bridge under LUASCRIPT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "ShellTestSupport.h"
#include "ZQHandlerHelper.h"
#include "lua_ZQHandlerHelper.h"

namespace fw::test {
namespace {

// Takes an AppDelegate through background and foreground, then checks the director's validity and
// what the event bridge passed on. Both tests start the animation themselves before the delegate
// is made, so the first invalid state can only come from going to the background. TearDown clears
// the shared script engine and handler table, so a handler added by one test is not left for the
// next.
class LifecycleTest : public AppTest {
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        ScriptEngineManager::destroyInstance();
        ZQHandlerHelper::getInstance()->removeAllEventHandler();
    }
};

TEST_F(LifecycleTest, BackgroundStopsTheFramesAndForegroundRestartsThem)
{
    director->startAnimation();
    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // The bindings go in before the script below, which names ZQHandlerHelper as a Lua global.
    register_all_ZQHandlerHelper(engine->getLuaStack()->getLuaState());
    engine->executeString(R"(
        told = {}
        ZQHandlerHelper:getInstance():addEventHandler("LUASCRIPT", function(t) told[#told + 1] = t end)
    )");
    AppDelegate delegate;

    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(director->isValid());
    delegate.applicationWillEnterForeground();
    EXPECT_TRUE(director->isValid());

    // Joining the table checks the number of events and their order in one comparison.
    engine->executeString(R"(result = table.concat(told, ","))");
    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_getglobal(L, "result");
    EXPECT_STREQ(lua_tostring(L, -1), "applicationDidEnterBackground,applicationWillEnterForeground");
    lua_pop(L, 1);
}

TEST_F(LifecycleTest, WithoutAHandlerOnlyTheFramesChangeAndTheMissingHandlerIsLogged)
{
    director->startAnimation();
    AppDelegate delegate;
    shelltest::LogLines log;
    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(director->isValid());
    delegate.applicationWillEnterForeground();
    EXPECT_TRUE(director->isValid());
    // Two lines, one for each of the two transitions.
    EXPECT_EQ(shelltest::LogLines::count("不存在的回调: 17"), 2);
    // No Lua state is made for an event nobody listens to.
    EXPECT_EQ(LuaEngine::peekInstance(), nullptr);
}

} // namespace
} // namespace fw::test

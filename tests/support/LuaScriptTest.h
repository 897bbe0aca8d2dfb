// Tests that run scripts the way the game does: the Lua engine installed as
// the director's script engine, snippets run through it, values read back as
// text, and the main thread's frames run by hand (the answers of threaded
// work arrive through the scheduler). Header only: for tests that link the
// script bindings.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lua.h"
}

namespace fw::test {

class LuaScriptTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        Director::getInstance();
        engine = LuaEngine::getInstance();
        ASSERT_NE(engine, nullptr);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
    }
    void TearDown() override
    {
        FreshDirectorTest::TearDown();
        ScriptHandlerMgr::destroyInstance();
    }

    lua_State* L() const { return engine->getLuaStack()->getLuaState(); }

    void run(const std::string& code) { ASSERT_EQ(engine->executeString(code.c_str()), 0) << code; }

    // The value of a Lua expression as text (tostring of anything but a
    // string, whose bytes come as they are).
    std::string value(const std::string& expression)
    {
        run("__value = " + expression + "\nif type(__value) ~= 'string' then __value = tostring(__value) end");
        lua_getglobal(L(), "__value");
        size_t size = 0;
        const char* bytes = lua_tolstring(L(), -1, &size);
        std::string out(bytes ? bytes : "", size);
        lua_pop(L(), 1);
        return out;
    }

    // The error a snippet raises, "" when it raises none.
    std::string errorOf(const std::string& code)
    {
        return value("select(2, pcall(function() " + code + " end)) or ''");
    }

    // The error a snippet raises without the chunk position Lua puts before
    // it; "" when it raises none.
    std::string errorText(const std::string& code)
    {
        const std::string error = errorOf(code);
        const size_t at = error.find("]:1: ");
        return at == std::string::npos ? error : error.substr(at + 5);
    }

    // Script functions the registry holds references to.
    int functionReferences()
    {
        lua_pushstring(L(), TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L(), LUA_REGISTRYINDEX);
        int count = 0;
        if (lua_istable(L(), -1)) {
            lua_pushnil(L());
            while (lua_next(L(), -2) != 0) {
                ++count;
                lua_pop(L(), 1);
            }
        }
        lua_pop(L(), 1);
        return count;
    }

    // One main-thread frame of the scheduler, dt seconds long.
    static void frame(float dt = 0.0f) { Director::getInstance()->getScheduler()->update(dt); }

    // Runs frames until done() holds; false when the generous bound, which
    // only keeps a broken client from hanging the suite, passed first.
    template <class Pred>
    static bool pumpUntil(Pred done, float dt = 0.0f)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    LuaEngine* engine = nullptr;
};

} // namespace fw::test

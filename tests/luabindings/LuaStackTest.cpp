// Running code, calling script functions, the print globals, package paths
// and loaders, and asserts.
#include "LuaTestFixture.h"

#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

TEST_F(LuaStackTest, ExecuteStringGivesTheChunksIntegerResult)
{
    struct Case {
        const char* code;
        int expected;
    };
    // Booleans give 1 or 0, fractions are cut towards zero (-7.9 gives -7) and numeric strings are
    // converted. Values beyond the int range stop at its limits, while NaN, tables, nil, no result
    // and a syntax error give 0. Of several results the first counts.
    const Case cases[] = {
        {"return true", 1},
        {"return false", 0},
        {"return 7.9", 7},
        {"return -7.9", -7},
        {"return '12'", 12},
        {"return {}", 0},
        {"return nil", 0},
        {"x = 1", 0},
        {"return 0/0", 0},
        {"return 1e300", 2147483647},
        {"return -1e300", -2147483647 - 1},
        {"return 3, 4", 3},
        {"return = 1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    }
    // Null code counts as an empty result. The log check also covers the syntax error above, which
    // fails without a message.
    EXPECT_EQ(stack()->executeString(nullptr), 0);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LuaStackTest, RunTimeErrorGoesToTheScriptsTraceback)
{
    installTraceback();
    EXPECT_EQ(run("error('boom')"), 0);
    // Only the end is compared, because Lua puts the chunk name and line in front of the text
    // given to error.
    EXPECT_TRUE(endsWith(lastError(), "boom")) << lastError();

    // Without the global the call still fails quietly.
    run("__G__TRACKBACK__ = nil");
    EXPECT_EQ(run("error('again')"), 0);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LuaStackTest, ExecuteFunctionByHandlerEmptiesTheStack)
{
    run("function add(a, b) return a + b end");
    lua_getglobal(L(), "add");
    int handler = toluafix_ref_function(L(), lua_gettop(L()), 0);
    lua_settop(L(), 0);

    // These two values lie below the arguments. The call takes the top two, 30 + 12.5 = 42.5,
    // returns 42 after cutting the fraction, and clears the leftovers as well.
    stack()->pushString("left over");
    stack()->pushNil();
    stack()->pushInt(30);
    stack()->pushFloat(12.5f);
    EXPECT_EQ(stack()->executeFunctionByHandler(handler, 2), 42);
    EXPECT_EQ(lua_gettop(L()), 0);

    stack()->pushInt(1);
    // An identifier that was not handed out gives 0, and the argument pushed for it is still
    // removed.
    EXPECT_EQ(stack()->executeFunctionByHandler(handler + 1000, 1), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaStackTest, ExecuteFunctionWithReaderLeavesResultsToTheCaller)
{
    installTraceback();
    run("function pair(x) return x, x * 2 end\n"
        "function fails() error('nope') end");
    lua_getglobal(L(), "pair");
    // The indices 1 and 2 are fixed because pair stays on the stack while fails is pushed; both
    // are cleared together afterwards.
    int pair = toluafix_ref_function(L(), 1, 0);
    lua_getglobal(L(), "fails");
    int fails = toluafix_ref_function(L(), 2, 0);
    lua_settop(L(), 0);

    std::vector<double> seen;
    auto reader = [&seen](lua_State* l, int count) {
        for (int i = -count; i < 0; ++i) {
            seen.push_back(lua_tonumber(l, i));
        }
    };
    stack()->pushInt(5);
    // One argument and two results: 5 gives 5 and 5 * 2 = 10. On success both values remain until
    // clean is called.
    EXPECT_EQ(stack()->executeFunction(pair, 1, 2, reader), 1);
    EXPECT_EQ(seen, (std::vector<double>{5, 10}));
    EXPECT_EQ(lua_gettop(L()), 2);
    stack()->clean();

    // A failed call differs from a successful one in that it returns 0 and leaves nothing for the
    // caller to clean.
    EXPECT_EQ(stack()->executeFunction(fails, 0, 1, reader), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_TRUE(endsWith(lastError(), "nope"));
}

TEST_F(LuaStackTest, ExecuteGlobalFunction)
{
    run("function answer() return 42 end  notAFunction = 3");
    EXPECT_EQ(stack()->executeGlobalFunction("answer"), 42);
    // A global that is not a function and one that does not exist are treated alike: 0, with an
    // empty stack.
    EXPECT_EQ(stack()->executeGlobalFunction("notAFunction"), 0);
    EXPECT_EQ(stack()->executeGlobalFunction("missing"), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaStackTest, PrintIsSilentAndReleasePrintLogs)
{
    EXPECT_EQ(run("print(1, 'a')"), 0);
    EXPECT_TRUE(logLines().empty());

    // Arguments are joined by tabs, nil included, and a line end is added. Without arguments only
    // the prefix and the line end remain.
    run("release_print(1, 'a', nil, true)");
    run("release_print()");
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logLines()[0], "[LUA-print] 1\ta\tnil\ttrue\n");
    EXPECT_EQ(logLines()[1], "[LUA-print] \n");
}

TEST_F(LuaStackTest, PrintNeedsAStringFromTostring)
{
    installTraceback();
    for (const char* fn : {"print", "release_print"}) {
        SCOPED_TRACE(fn);
        // The __tostring metamethod returns a table, so tostring yields no string and the call
        // raises an error. Both functions name 'print' in the message, and nothing is logged.
        run(std::string(fn) + "(setmetatable({}, {__tostring = function() return {} end}))");
        EXPECT_TRUE(endsWith(lastError(), "'tostring' must return a string to 'print'")) << lastError();
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LuaStackTest, AddSearchPathAppendsAnEntry)
{
    // Sets a known path so the whole string can be compared. Each call appends ";src/?.lua", and
    // adding the same folder twice gives two entries.
    run("package.path = '?.lua'");
    stack()->addSearchPath("src");
    stack()->addSearchPath("src");
    lua_getglobal(L(), "package");
    lua_getfield(L(), -1, "path");
    EXPECT_STREQ(lua_tostring(L(), -1), "?.lua;src/?.lua;src/?.lua");
    lua_settop(L(), 0);
}

int markerLoader(lua_State*)
{
    return 0;
}

// Works on a bare state of its own, because the loader list must start with just the four standard
// Lua 5.1 entries; a stack set up by init already has five.
TEST(LuaStackAttach, AddLuaLoaderInsertsAtPositionTwo)
{
    lua_State* l = luaL_newstate();
    luaL_openlibs(l);
    LuaStack* stack = LuaStack::attach(l);
    ASSERT_NE(stack, nullptr);
    // The test's own reference, which keeps the stack object alive until the matching release at
    // the end.
    stack->retain();

    lua_getglobal(l, "package");
    lua_getfield(l, -1, "loaders");
    const int loaders = lua_gettop(l);
    ASSERT_EQ(lua_objlen(l, loaders), 4u);
    std::vector<const void*> before;
    // Remembers each loader by address, so the check after the insertion can tell the functions
    // apart.
    for (int i = 1; i <= 4; ++i) {
        lua_rawgeti(l, loaders, i);
        before.push_back(lua_topointer(l, -1));
        lua_pop(l, 1);
    }

    stack->addLuaLoader(markerLoader);
    // A null loader is ignored, so the list grows to 5 and not 6.
    stack->addLuaLoader(nullptr);
    ASSERT_EQ(lua_objlen(l, loaders), 5u);
    lua_rawgeti(l, loaders, 2);
    EXPECT_EQ(lua_tocfunction(l, -1), markerLoader);
    lua_pop(l, 1);
    // Maps each new position to the loader's old index. The first stays in front, -1 marks the
    // inserted loader already checked above, and the old second to fourth move up one place, so
    // position 3 holds old index 1.
    const int expectedFrom[] = {0, -1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        if (expectedFrom[i] < 0) {
            continue;
        }
        lua_rawgeti(l, loaders, i + 1);
        EXPECT_EQ(lua_topointer(l, -1), before[expectedFrom[i]]) << "position " << i + 1;
        lua_pop(l, 1);
    }
    lua_settop(l, 0);
    stack->release(); // closes the attached state
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(LuaStackTest, InitInstallsTheScriptLoaderAndStandardLibraries)
{
    // Five loaders are the four standard ones plus the one the stack adds. The comparison runs in
    // Lua, and its true comes back as 1.
    EXPECT_EQ(run("return #package.loaders == 5 and type(string.dump) == 'function' and type(bit) == 'table'"), 1);
    EXPECT_EQ(run("return type(tolua) == 'table'"), 1);
}

TEST_F(LuaStackTest, ReloadRequiresTheModuleAgain)
{
    // The module counts its own executions in the global loads. A plain second require would use
    // the cached module and leave it at 1, so 2 shows that reload ran the file again.
    writeFile("mods/counter.lua", "loads = (loads or 0) + 1 return {}");
    stack()->addSearchPath((_dir + "/mods").c_str());
    run("require 'counter'");
    EXPECT_EQ(stack()->reload("counter"), 0);
    EXPECT_EQ(run("return loads"), 2);
    // Empty and null names are refused with 1, while the reload of a real module above gives 0.
    EXPECT_EQ(stack()->reload(""), 1);
    EXPECT_EQ(stack()->reload(nullptr), 1);

    // A name is only ever a name: nothing of it runs as code.
    installTraceback();
    // Pasted into quoted Lua source, this name would end the string and call the function that
    // sets injected. That global staying nil shows the name is passed as a value.
    EXPECT_EQ(stack()->reload("x' .. (function() injected = true return '' end)() .. '"), 0);
    EXPECT_EQ(run("return injected == nil"), 1);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaStackTest, HandlerIdentifiers)
{
    run("function one() return 1 end");
    lua_getglobal(L(), "one");
    lua_newtable(L());
    const int first = toluafix_ref_function(L(), 1, 0);
    // The refused table uses up no number, which is why second is first + 1. Both identifiers
    // stand for the same function, reached once by index 1 and once by -2.
    EXPECT_EQ(toluafix_ref_function(L(), 2, 0), 0); // a table takes no identifier
    const int second = toluafix_ref_function(L(), -2, 0);
    lua_settop(L(), 0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);

    // Removing one identifier leaves the other usable, though both refer to the same function. A
    // removed one pushes nothing and cannot be reallocated.
    stack()->removeScriptHandler(first);
    EXPECT_EQ(stack()->executeFunctionByHandler(first, 0), 0);
    EXPECT_EQ(stack()->executeFunctionByHandler(second, 0), 1);

    EXPECT_FALSE(stack()->pushFunctionByHandler(first));
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(stack()->reallocateScriptHandler(first), -1);
    EXPECT_EQ(lua_gettop(L()), 0);

    const int third = stack()->reallocateScriptHandler(second);
    EXPECT_GT(third, second);
    EXPECT_EQ(lua_gettop(L()), 1); // the function stays for the caller to clean
    stack()->clean();
    // The new identifier does not depend on the one it was made from, so third still calls the
    // function.
    stack()->removeScriptHandler(second);
    EXPECT_EQ(stack()->executeFunctionByHandler(third, 0), 1);
}

TEST_F(LuaStackTest, IsFunctionChecksTheStackBounds)
{
    run("function f() end");
    lua_getglobal(L(), "f");
    tolua_Error err{};
    EXPECT_TRUE(toluafix_isfunction(L(), 1, "LUA_FUNCTION", 0, &err));
    EXPECT_TRUE(toluafix_isfunction(L(), -1, "LUA_FUNCTION", 0, &err));
    // Index 2 lies past the single value on the stack. The check fails and describes the expected
    // argument in err; once a number is pushed there, it fails because of the type.
    EXPECT_FALSE(toluafix_isfunction(L(), 2, "LUA_FUNCTION", 1, &err));
    EXPECT_EQ(err.index, 2);
    EXPECT_EQ(err.array, 0);
    EXPECT_STREQ(err.type, "[not function]");
    lua_pushinteger(L(), 3);
    EXPECT_FALSE(toluafix_isfunction(L(), 2, "LUA_FUNCTION", 0, &err));
    lua_settop(L(), 0);
}

// A Lua C function receives only the state, so assertFromNative finds its stack object here. It
// has to be set before a script calls nativeAssert.
LuaStack* s_assertingStack = nullptr;

int assertFromNative(lua_State* l)
{
    // Inside a script call this raises a Lua error and does not return, so the script's own return
    // 1 is not reached and run gives 0. For nil, lua_tostring yields null and the message says
    // unknown.
    s_assertingStack->handleAssert(lua_tostring(l, 1));
    return 0;
}

TEST_F(LuaStackTest, HandleAssertRaisesOnlyInsideAScriptCall)
{
    // With no script call running there is nothing to raise the error into, so the answer is false
    // and the stack stays empty.
    EXPECT_FALSE(stack()->handleAssert("outside"));
    EXPECT_EQ(lua_gettop(L()), 0);

    installTraceback();
    s_assertingStack = stack();
    lua_register(L(), "nativeAssert", assertFromNative);
    EXPECT_EQ(run("nativeAssert('msg') return 1"), 0);
    EXPECT_TRUE(endsWith(lastError(), "ASSERT FAILED ON LUA EXECUTE: msg")) << lastError();
    EXPECT_EQ(run("nativeAssert(nil) return 1"), 0);
    EXPECT_TRUE(endsWith(lastError(), "ASSERT FAILED ON LUA EXECUTE: unknown")) << lastError();

    // The call depth is back to zero once the failed call returned.
    EXPECT_FALSE(stack()->handleAssert("after"));
}

} // namespace
} // namespace fw::test

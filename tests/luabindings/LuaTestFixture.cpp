/*
 * Builds a fresh Lua stack for each test, takes it down afterwards, and supplies helpers that run
 * snippets and read results back. Log lines go through a plain function into one static list,
 * which SetUp empties. The script engine holds a bare pointer to the stack, so SetUp makes the
 * stack first and TearDown removes the engine before letting the stack go. The helpers that work
 * on the test's state leave its Lua stack as they found it, and run() checks that it ends empty.
 */
#include "LuaTestFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {

namespace {
void captureLog(const char* line, size_t length)
{
    LuaStackTest::logLines().emplace_back(line, length);
}
} // namespace

// The list is static because captureLog has no fixture object to reach; it therefore outlives a
// single test.
std::vector<std::string>& LuaStackTest::logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with "ab" and the suffix "abc", 2 - 3 would wrap to a huge
    // position and compare would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

::testing::AssertionResult errorEndsWith(const std::string& error, const std::string& text)
{
    if (endsWith(error, text)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "raised \"" << error << "\"";
}

void LuaStackTest::SetUp()
{
    logLines().clear();
    setLogSink(captureLog);

    char pattern[] = "/tmp/fw-luastack-XXXXXX";
    // mkdtemp writes the real folder name over the X's, so pattern has to be a writable array and
    // is copied only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _dir = pattern;
    FileUtils::getInstance()->addSearchPath(_dir + "/");

    _stack = LuaStack::create();
    ASSERT_NE(_stack, nullptr);
    _stack->retain();
    ScriptEngineManager::getInstance()->setScriptEngine(new StackScriptEngine(_stack));
    ASSERT_EQ(lua_gettop(L()), 0);
}

void LuaStackTest::TearDown()
{
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The stack is still null here when an assertion in SetUp stopped it early, since TearDown
    // runs even then.
    if (_stack) {
        _stack->release();
        _stack = nullptr;
    }
    // Scenes made without a GL context fill the director's caches with
    // programs that have none; a drawing test after this one starts afresh.
    purgeDirector();
    FileUtils::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
    setLogSink(nullptr);
}

void LuaStackTest::writeFile(const std::string& relativePath, const std::string& bytes)
{
    std::filesystem::path path = std::filesystem::path(_dir) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string LuaStackTest::bytecodeOf(const std::string& source)
{
    lua_State* scratch = luaL_newstate();
    luaL_openlibs(scratch);
    lua_getglobal(scratch, "string");
    lua_getfield(scratch, -1, "dump");
    // The compiled chunk lands just above string.dump, so the call below runs dump(chunk) with
    // that one argument.
    EXPECT_EQ(luaL_loadstring(scratch, source.c_str()), 0);
    EXPECT_EQ(lua_pcall(scratch, 1, 1, 0), 0);
    size_t size = 0;
    const char* bytes = lua_tolstring(scratch, -1, &size);
    // Bytecode may hold zero bytes, so the copy goes by size, and it is made before lua_close
    // frees the text.
    std::string code(bytes, size);
    lua_close(scratch);
    return code;
}

void LuaStackTest::registerTestClasses()
{
    lua_State* l = L();
    tolua_module(l, nullptr, 0);
    tolua_beginmodule(l, nullptr);
    tolua_usertype(l, "fw.Ref");
    tolua_usertype(l, "fw.Node");
    tolua_usertype(l, "fw.Sprite");
    tolua_module(l, "fw", 0);
    tolua_beginmodule(l, "fw");
    tolua_cclass(l, "Ref", "fw.Ref", "", nullptr);
    tolua_cclass(l, "Node", "fw.Node", "fw.Ref", nullptr);
    tolua_cclass(l, "Sprite", "fw.Sprite", "fw.Node", nullptr);
    tolua_endmodule(l);
    tolua_endmodule(l);
    g_luaType[typeid(TestNode).name()] = "fw.Node";
    g_luaType[typeid(TestSprite).name()] = "fw.Sprite";
    ASSERT_EQ(lua_gettop(l), 0);
}

void LuaStackTest::installTraceback()
{
    ASSERT_EQ(run("lastError = nil\n"
                  "function __G__TRACKBACK__(msg) lastError = tostring(msg); return msg end"),
              0);
}

std::string LuaStackTest::lastError()
{
    lua_getglobal(L(), "lastError");
    const char* text = lua_tostring(L(), -1);
    // Copied before the pop, after which Lua may collect the text.
    std::string result = text ? text : "";
    lua_pop(L(), 1);
    return result;
}

int LuaStackTest::run(const std::string& code)
{
    int result = _stack->executeString(code.c_str());
    EXPECT_EQ(lua_gettop(L()), 0) << "after: " << code;
    return result;
}

int LuaStackTest::registryTableSize(const char* key)
{
    // The member hides the free function of the same name, so the call has to be qualified.
    return fw::test::registryTableSize(L(), key);
}

int registryTableSize(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int count = 0;
    lua_pushnil(L);
    // lua_next replaces the key with the next key and value; popping only the value leaves the key
    // for the following step. The registry entry must be a table.
    while (lua_next(L, -2) != 0) {
        ++count;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
}

} // namespace fw::test

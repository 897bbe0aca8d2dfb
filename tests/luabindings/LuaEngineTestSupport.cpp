/*
 * Builds, drives and takes down the Lua environment shared by the engine tests. SetUp installs the
 * engine, declares the Lua types and loads a script whose makeRecorder builds handlers; each
 * handler appends one text line per call to the Lua global calls, and the method calls reads those
 * lines back. Script errors travel the same way through lastError. The fixture's helpers work on
 * engine or dir, so SetUp has to come first, and those that push onto the Lua stack leave it empty
 * again for the checks in run.
 */
#include "LuaEngineTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {

namespace {
// Hands the only reference to the autorelease pool. An object that must outlive the pool's next
// clearing has to be retained by whoever uses it.
template <class T>
T* make()
{
    auto* object = new (std::nothrow) T();
    object->autorelease();
    return object;
}

// Lua types the routed events push, declared under "fw.Ref" the way the
// class bindings declare them.
const char* const kTypes[][2] = {
    {"fw.Node", "fw.Ref"},           {"fw.MenuItem", "fw.Node"},  {"fw.MenuItemImage", "fw.MenuItem"},
    {"fw.Layer", "fw.Node"},         {"fw.Control", "fw.Layer"},  {"fw.TableView", "fw.Layer"},
    {"fw.TableViewCell", "fw.Node"}, {"atl.Armature", "fw.Node"}, {"atl.Bone", "fw.Node"},
    {"fw.Touch", "fw.Ref"},          {"fw.Event", "fw.Ref"},      {"fw.EventCustom", "fw.Event"},
};

// select('#', ...) counts nil arguments too, so a nil in the middle or at the end is recorded
// rather than lost. A recorder tagged 39 that is called with 6 and an event writes "39 6
// fw.EventTouch".
const char* const kRecorder = R"(
calls = {}
local function describe(v)
    local t = type(v)
    if t == 'number' then return string.format('%.9g', v) end
    if t == 'userdata' then return tolua.type(v) end
    if t == 'table' then
        local items = {}
        for i = 1, #v do items[i] = describe(v[i]) end
        return '{' .. table.concat(items, ',') .. '}'
    end
    return tostring(v)
end
function makeRecorder(tag, result)
    return function(...)
        local line = {tag}
        for i = 1, select('#', ...) do line[#line + 1] = describe((select(i, ...))) end
        calls[#calls + 1] = table.concat(line, ' ')
        return result
    end
end
lastError = nil
function __G__TRACKBACK__(msg) lastError = tostring(msg) return msg end
)";
} // namespace

FakeMenuItem* FakeMenuItem::create()
{
    auto* item = make<FakeMenuItem>();
    item->init();
    return item;
}

FakeMenuItemImage* FakeMenuItemImage::create()
{
    auto* item = make<FakeMenuItemImage>();
    item->init();
    return item;
}

FakeObject* FakeObject::create()
{
    return make<FakeObject>();
}

void LuaEngineTest::SetUp()
{
    char pattern[] = "/tmp/fw-luaengine-XXXXXX";
    // mkdtemp writes the final name over the X characters, which is why pattern is a writable
    // array. A failure ends SetUp here.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    FileUtils::getInstance()->addSearchPath(dir + "/");

    Director::getInstance();
    engine = LuaEngine::getInstance();
    ASSERT_NE(engine, nullptr);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);

    lua_State* l = L();
    tolua_module(l, nullptr, 0);
    tolua_beginmodule(l, nullptr);
    tolua_usertype(l, "fw.Ref");
    // Registers the names in a first pass, so that each base named in the second pass already has
    // its metatable. fw.Ref, the root, is not in the table's first column and is registered
    // separately.
    for (const auto& type : kTypes) {
        tolua_usertype(l, type[0]);
    }
    for (const auto& type : kTypes) {
        tolua_cclass(l, type[0], type[0], type[1], nullptr);
    }
    tolua_endmodule(l);
    g_luaType[typeid(Node).name()] = "fw.Node";
    g_luaType[typeid(FakeMenuItem).name()] = "fw.MenuItem";
    g_luaType[typeid(FakeMenuItemImage).name()] = "fw.MenuItemImage";
    ASSERT_EQ(run(kRecorder), 0);
}

void LuaEngineTest::TearDown()
{
    // Autoreleased objects go first, while the director and the engine still exist. The engine is
    // removed after the director, and the check that follows confirms that no instance is left for
    // the next test.
    PoolManager::getInstance()->getCurrentPool()->clear();
    purgeDirector();
    ScriptEngineManager::getInstance()->removeScriptEngine();
    EXPECT_EQ(LuaEngine::peekInstance(), nullptr);
    ScriptHandlerMgr::destroyInstance();
    FileUtils::destroyInstance();
    std::error_code ignored;
    // With an error code the call reports a file system failure instead of throwing, so a folder
    // that cannot be removed does not fail the test.
    std::filesystem::remove_all(dir, ignored);
}

int LuaEngineTest::run(const std::string& code)
{
    int result = engine->executeString(code.c_str());
    EXPECT_EQ(lua_gettop(L()), 0) << "after: " << code;
    return result;
}

void LuaEngineTest::setGlobal(const char* name, Ref* object, const char* type)
{
    engine->getLuaStack()->pushObject(object, type);
    lua_setglobal(L(), name);
}

void LuaEngineTest::registerRecorder(const char* objectGlobal, HandlerType type, const std::string& tag, int result)
{
    char code[256];
    // The tag is placed between single quotes in Lua source, so it must not contain a quote or
    // backslash, and the finished call has to fit 255 characters.
    std::snprintf(code, sizeof(code),
                  "ScriptHandlerMgr:getInstance():registerScriptHandler(%s, makeRecorder('%s', %d), %d)", objectGlobal,
                  tag.c_str(), result, static_cast<int>(type));
    run(code);
    // A script error does not surface through run, so it is looked for here. lastError keeps its
    // text, so an error from earlier in the test fails this check too.
    EXPECT_EQ(lastError(), "");
}

int LuaEngineTest::recorderHandler(const std::string& tag, int result)
{
    lua_getglobal(L(), "makeRecorder");
    lua_pushstring(L(), tag.c_str());
    lua_pushinteger(L(), result);
    lua_call(L(), 2, 1);
    int handler = toluafix_ref_function(L(), lua_gettop(L()), 0);
    // The function stays reachable through its identifier after leaving the stack. This clears
    // everything, so the caller must have nothing of its own there.
    lua_settop(L(), 0);
    return handler;
}

std::vector<std::string> LuaEngineTest::calls()
{
    std::vector<std::string> lines;
    lua_getglobal(L(), "calls");
    const int count = static_cast<int>(lua_objlen(L(), -1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L(), -1, i);
        lines.emplace_back(lua_tostring(L(), -1));
        lua_pop(L(), 1);
    }
    lua_pop(L(), 1);
    return lines;
}

void LuaEngineTest::clearCalls()
{
    // Recorders look up the global calls each time they run, so existing ones write to the new
    // table.
    run("calls = {}");
}

std::string LuaEngineTest::lastError()
{
    lua_getglobal(L(), "lastError");
    const char* text = lua_tostring(L(), -1);
    // Copied before the pop, because the characters belong to the Lua string. A nil, meaning no
    // error so far, becomes an empty string.
    std::string result = text ? text : "";
    lua_pop(L(), 1);
    return result;
}

void LuaEngineTest::writeFile(const std::string& relativePath, const std::string& bytes)
{
    std::filesystem::path path = std::filesystem::path(dir) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int LuaEngineTest::heldFunctions()
{
    return registryTableSize(L(), TOLUA_REFID_FUNCTION_MAPPING);
}

} // namespace fw::test

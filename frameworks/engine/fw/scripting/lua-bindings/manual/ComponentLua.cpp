#include "scripting/lua-bindings/manual/ComponentLua.h"

#include <new>

#include "base/Data.h"
#include "base/fwCreate.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw {

namespace {

constexpr const char* kComponentTable = "component";
constexpr const char* kOnEnter = "onEnter";
constexpr const char* kOnExit = "onExit";
constexpr const char* kUpdate = "update";

// Raised before each key is made, so the first key is "1".
unsigned long s_instanceCount = 0;

// Pushes the registry's table of component tables, made first when the state
// has none (a component made by "new", or a new state).
void pushComponentTable(lua_State* L)
{
    luabind::pushRegistryTable(L, kComponentTable);
}

// ".lua" becomes ".luac"; any other name loses its last five characters (a
// ".luac") for ".lua". A name too short for that stays as it is and is not
// found either.
std::string swappedEnding(const std::string& name)
{
    const size_t n = name.size();
    if (n >= 4 && name.compare(n - 4, 4, ".lua") == 0) {
        return name + "c";
    }
    if (n >= 5) {
        return name.substr(0, n - 5) + ".lua";
    }
    return name;
}

// Whether the class table at `metatable`, or one it inherits from, binds a
// function under the name at `key`.
bool boundFunction(lua_State* L, int metatable, int key)
{
    const int top = lua_gettop(L);
    lua_pushvalue(L, metatable);
    bool bound = false;
    while (!bound && lua_istable(L, -1)) {
        lua_pushvalue(L, key);
        lua_rawget(L, -2);
        bound = lua_iscfunction(L, -1) != 0;
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) {
            break;
        }
        lua_remove(L, -2);
    }
    lua_settop(L, top);
    return bound;
}

// Names the script's table may not give the shared metatable: tolua++'s own
// entries and Lua's metamethods, which every component's user data relies on,
// and the class's bound functions, which act on each component's own script
// (a script's "update" there would run for every component).
bool reservedField(lua_State* L, int key, int metatable)
{
    if (lua_type(L, key) != LUA_TSTRING) {
        return true;
    }
    const char* name = lua_tostring(L, key);
    return name[0] == '.' || (name[0] == '_' && name[1] == '_') || boundFunction(L, metatable, key);
}

} // namespace

ComponentLua* ComponentLua::create(const std::string& scriptFileName)
{
    std::string name = scriptFileName;
    if (!FileUtils::getInstance()->isFileExist(name)) {
        name = swappedEnding(name);
    }
    return createAutoreleased<ComponentLua>(name);
}

ComponentLua::ComponentLua(const std::string& scriptFileName) : _scriptFile(scriptFileName)
{
    _loaded = loadAndExecuteScript();
}

ComponentLua::~ComponentLua()
{
    // No engine is made to be told: without one the table went with its state.
    LuaEngine* engine = LuaEngine::peekInstance();
    if (_loaded && engine && engine->getLuaStack()) {
        lua_State* L = engine->getLuaStack()->getLuaState();
        pushComponentTable(L);
        lua_pushstring(L, _tableKey.c_str());
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
}

bool ComponentLua::loadAndExecuteScript()
{
    LuaEngine* engine = LuaEngine::getInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack) {
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(_scriptFile);
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() <= 0) {
        return false;
    }
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    if (stack->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                             fullPath.c_str()) != 0 ||
        lua_pcall(L, 0, 1, 0) != 0) {
        lua_settop(L, top);
        return false;
    }
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return false;
    }
    storeTable(L);
    lua_settop(L, top);
    return true;
}

// The script's table is on top of L.
void ComponentLua::storeTable(lua_State* L)
{
    const int table = lua_gettop(L);
    _tableKey += std::to_string(++s_instanceCount);
    pushComponentTable(L);
    lua_pushstring(L, _tableKey.c_str());
    lua_pushvalue(L, table);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    // The script's functions also answer as methods of every component's
    // user data; a later script's field of the same name replaces them, but
    // never one of the class's bound functions.
    object_to_luaval<ComponentLua>(L, "fw.ComponentLua", this);
    if (lua_getmetatable(L, -1)) {
        const int metatable = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            if (!reservedField(L, lua_gettop(L) - 1, metatable)) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, metatable);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    lua_settop(L, table);
}

void* ComponentLua::getScriptObject() const
{
    LuaEngine* engine = LuaEngine::getInstance();
    if (engine && engine->getLuaStack()) {
        lua_State* L = engine->getLuaStack()->getLuaState();
        pushComponentTable(L);
        lua_pushstring(L, _tableKey.c_str());
        lua_rawget(L, -2);
    }
    return nullptr;
}

void ComponentLua::pushScriptObject(lua_State* L) const
{
    if (!_loaded) {
        lua_pushnil(L);
        return;
    }
    pushComponentTable(L);
    lua_pushstring(L, _tableKey.c_str());
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

bool ComponentLua::pushScriptFunction(lua_State* L, const char* name) const
{
    pushScriptObject(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void ComponentLua::callScript(const char* name, bool withDelta, float delta)
{
    if (!_loaded) {
        return;
    }
    LuaEngine* engine = LuaEngine::getInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack) {
        return;
    }
    lua_State* L = stack->getLuaState();
    if (!pushScriptFunction(L, name)) {
        return;
    }
    object_to_luaval<ComponentLua>(L, "fw.ComponentLua", this);
    if (withDelta) {
        lua_pushnumber(L, delta);
    }
    // Errors go to the scripts' traceback function; the call just ends.
    stack->executeFunction(withDelta ? 2 : 1);
}

void ComponentLua::update(float delta)
{
    callScript(kUpdate, true, delta);
}

void ComponentLua::onEnter()
{
    callScript(kOnEnter, false, 0.0f);
}

void ComponentLua::onExit()
{
    callScript(kOnExit, false, 0.0f);
}

} // namespace fw

#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <atomic>
#include <string>

#include "base/Ref.h"
#include "base/fwLog.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/tolua_fix_peer_hook.h"

namespace {
// Handler identifiers are unique across every Lua state of the process; the
// battle worker's state takes them on its own thread.
std::atomic<int> s_functionRefId{0};

std::atomic<toluafix_PeerHook> s_peerHook{nullptr};

void notePeer(lua_State* L, int index)
{
    if (toluafix_PeerHook hook = s_peerHook.load()) {
        hook(L, index);
    }
}

// Pushes registry[key]; leaves nil when the table is missing.
void pushRegistryTable(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Takes the key and the value on top of the stack (the value last) and sets
// them in registry[name], raw; with the table missing both just go.
void setInRegistryTable(lua_State* L, const char* name)
{
    pushRegistryTable(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 3);
        return;
    }
    lua_insert(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void setRegistryTable(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int absoluteIndex(lua_State* L, int lo)
{
    return (lo < 0 && lo > LUA_REGISTRYINDEX) ? lua_gettop(L) + lo + 1 : lo;
}
} // namespace

void toluafix_push_ubox(lua_State* L, const char* type)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        pushRegistryTable(L, "tolua_ubox");
    }
}

void toluafix_set_peer_hook(toluafix_PeerHook hook)
{
    s_peerHook.store(hook);
}

void toluafix_open(lua_State* L)
{
    tolua_open(L);
    setRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    setRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    setRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);

    pushRegistryTable(L, TOLUA_VALUE_ROOT);
    bool hasRoot = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!hasRoot) {
        setRegistryTable(L, TOLUA_VALUE_ROOT);
    }
}

int toluafix_pushusertype_fwobject(lua_State* L, int scriptId, int* luaId, fw::Ref* object, const char* defaultType)
{
    if (!object || !luaId) {
        lua_pushnil(L);
        return -1;
    }
    const char* type = getLuaTypeName(object, defaultType);
    // tolua++ pushes nothing at all for a type it does not know; the caller
    // expects exactly one value.
    if (!type) {
        lua_pushnil(L);
        return -1;
    }
    luaL_getmetatable(L, type);
    bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!known) {
        lua_pushnil(L);
        return -1;
    }

    void* ptr = object;
    if (*luaId == 0) {
        *luaId = scriptId;
        lua_pushinteger(L, *luaId);
        lua_pushlightuserdata(L, ptr);
        setInRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
        lua_pushinteger(L, *luaId);
        lua_pushstring(L, type);
        setInRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    }

    tolua_pushusertype(L, ptr, type);
    // The user data may have changed class (pushed as a more derived type)
    // with fields stored on it: the class's method lookup must know them.
    lua_getfenv(L, -1);
    const bool hasPeer = !lua_rawequal(L, -1, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    if (hasPeer) {
        notePeer(L, -1);
    }

    // Pin the user data while the object lives: the tolua++ cache holds it
    // weakly, and scripts may keep nothing else.
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -2);
    setInRegistryTable(L, TOLUA_VALUE_ROOT);
    return 0;
}

int toluafix_remove_object_by_refid(lua_State* L, int refid)
{
    if (refid == 0) {
        return -1;
    }
    const int top = lua_gettop(L);
    auto done = [L, top](int result) {
        lua_settop(L, top);
        return result;
    };

    pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    if (!lua_istable(L, -1)) {
        return done(-2);
    }
    lua_rawgeti(L, -1, refid);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (!ptr) {
        return done(-2);
    }
    lua_pushnil(L);
    lua_rawseti(L, -2, refid);
    lua_pop(L, 1);

    pushRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, refid);
    } else {
        lua_pushnil(L);
    }
    if (!lua_isstring(L, -1)) {
        fw::log("[LUA ERROR] remove FWObject with NULL type, refid: %d, ptr: %p", refid, ptr);
        return done(-1);
    }
    std::string type = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, -2, refid);
    lua_pop(L, 1);

    toluafix_push_ubox(L, type.c_str());
    const int ubox = lua_gettop(L);

    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    setInRegistryTable(L, TOLUA_VALUE_ROOT);

    if (!lua_istable(L, ubox)) {
        return done(-3);
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox);
    if (lua_isnil(L, -1)) {
        return done(-3);
    }

    // Dropping the peer table forgets every field scripts stored on the object.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    notePeer(L, -1);

    void** box = lua_type(L, -1) == LUA_TUSERDATA ? static_cast<void**>(lua_touserdata(L, -1)) : nullptr;
    if (!box) {
        fw::log("[LUA ERROR] remove FWObject with NULL userdata, refid: %d, ptr: %p, type: %s", refid, ptr,
                type.c_str());
        return done(-1);
    }
    *box = nullptr;

    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, ubox);
    return done(0);
}

int toluafix_ref_function(lua_State* L, int lo, int def)
{
    lo = absoluteIndex(L, lo);
    if (!lua_isfunction(L, lo)) {
        return 0;
    }
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    const int refid = ++s_functionRefId;
    lua_pushinteger(L, refid);
    lua_pushvalue(L, lo);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return refid;
}

void toluafix_push_function_by_refid(lua_State* L, int refid)
{
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, refid);
    } else {
        lua_pushnil(L);
    }
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid)
{
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    setInRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
}

int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    const int top = lua_gettop(L);
    bool inside = lo > 0 ? lo <= top : (lo <= LUA_REGISTRYINDEX || (lo < 0 && -lo <= top));
    if (inside && lua_isfunction(L, lo)) {
        return 1;
    }
    if (err) {
        err->index = lo;
        err->array = 0;
        err->type = "[not function]";
    }
    return 0;
}

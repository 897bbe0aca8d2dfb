#include "scripting/lua-bindings/manual/LuaBindingKit.h"

#include "scripting/lua-bindings/manual/tolua_fix_peer_hook.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace fw::luabind {

namespace {

// A string longer than this goes back freed: one huge text must not stay
// held for the rest of the run.
constexpr size_t kKeptArgumentBytes = 4096;

// The argument strings of this thread: those below the depth are lent out
// (moved from, so empty), those from it on keep their room.
struct ArgumentStrings {
    std::vector<std::string> strings;
    size_t lent = 0;
};
thread_local ArgumentStrings t_argumentStrings;

// The receiver check's memory of one class in one Lua state: the metatables
// whose user data have passed the full type test for the class. It is a
// full user data (so it lives and dies with the state) held as the first
// upvalue of each method the class registers. An acceptance depends only on
// the metatable and the class name, and a state's class metatables live as
// long as its registry, so entries are never invalidated; a metatable that
// fails is never remembered, so a type registered later is still seen.
struct ReceiverCache {
    static constexpr uint32_t kMagic = 0x52435643u;
    static constexpr int kSlots = 8;

    uint32_t magic;
    int next;
    const void* metatables[kSlots];
    // The class's Lua type name, as the registration gave it.
    const char* namePointer;
    char name[1];

    bool holds(const void* metatable) const
    {
        for (const void* known : metatables) {
            if (known == metatable) {
                return true;
            }
        }
        return false;
    }

    void remember(const void* metatable)
    {
        metatables[next] = metatable;
        next = (next + 1) % kSlots;
    }

    bool isFor(const char* luaType) const { return luaType == namePointer || std::strcmp(luaType, name) == 0; }
};

// The cache behind the running function's first upvalue, if it is one.
ReceiverCache* receiverCache(lua_State* L)
{
    const int index = lua_upvalueindex(1);
    // Null for anything but a user data; a light one has no length.
    auto* cache = static_cast<ReceiverCache*>(lua_touserdata(L, index));
    if (!cache || lua_objlen(L, index) < sizeof(ReceiverCache) || cache->magic != ReceiverCache::kMagic) {
        return nullptr;
    }
    return cache;
}

void pushReceiverCache(lua_State* L, const char* luaType)
{
    const size_t length = std::strlen(luaType);
    void* memory = lua_newuserdata(L, sizeof(ReceiverCache) + length);
    auto* cache = new (memory) ReceiverCache{};
    cache->magic = ReceiverCache::kMagic;
    cache->namePointer = luaType;
    std::memcpy(cache->name, luaType, length + 1);
}

// The metatable of the user data at index 1, as a pointer, and the user
// data's block; null for any other value or a user data without one.
const void* receiverMetatable(lua_State* L, void** block)
{
    *block = lua_touserdata(L, 1);
    if (!*block || !lua_getmetatable(L, 1)) {
        return nullptr;
    }
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    return metatable;
}

// ---- Method lookup --------------------------------------------------------
//
// A member call `object:method(...)` first finds the method through the
// index metamethod of the object's class table. tolua++'s own is a C
// function, and a C metamethod keeps LuaJIT from compiling the lookup: each
// call leaves compiled code twice (the lookup and the method). The classes
// registered here get the same lookup written in Lua instead, which the
// compiler takes into the calling trace: in a loop over sprites the lookup
// costs a few guarded table reads, and only the method itself is a C call.
//
// It answers exactly what tolua++'s does. A user data's own fields (its peer
// table, which tolua++ keeps as the user data's environment and which Lua
// code cannot read) come first; the lookup reads them from a mirror, a table
// from user data to peer that every way of giving a user data a peer keeps
// up to date: field stores through the class's new-index metamethod,
// tolua.setpeer, keepAlive, and the script host's pushes and removals
// (notePeer). Then, class by class up the inheritance, a field of the class
// table itself; a class with C getters (".get") and numeric keys go to
// tolua++'s own metamethod, as do class tables themselves. There is no
// cache: a method a script adds to or replaces in any class is seen at once.

// Registry key of the per-state table {index, newindex, peers}.
const char kDispatchKey = 0;

// Levels of inheritance the lookup walks itself before it hands over to
// tolua++'s metamethod, which walks any depth.
constexpr int kUnrolledLevels = 10;

std::string indexSource()
{
    std::string source = R"lua(
local peers, original = ...
local rawget, getmetatable, type, byte, tonumber = rawget, getmetatable, type, string.byte, tonumber
return function(object, key)
    if type(object) ~= "userdata" then
        return original(object, key)
    end
    local kind = type(key)
    -- Keys tolua++ takes for numbers (its array access): number-like text
    -- starts with a digit, a sign, a point, white space, "inf" or "nan".
    if kind == "number" then
        return original(object, key)
    elseif kind == "string" then
        local first = byte(key)
        if first ~= nil and (first <= 57 or first == 73 or first == 78 or first == 105 or first == 110)
                and tonumber(key) ~= nil then
            return original(object, key)
        end
    end
    local peer = peers[object]
    if peer ~= nil then
        local value = peer[key]
        if value ~= nil then
            return value
        end
    end
    local class, value = getmetatable(object), nil
)lua";
    // Unrolled: a loop inside a metamethod would stop the compiler.
    for (int i = 0; i < kUnrolledLevels; ++i) {
        source += R"lua(
    value = rawget(class, key)
    if value ~= nil then
        return value
    end
    if rawget(class, ".get") ~= nil then
        return original(object, key)
    end
    class = getmetatable(class)
    if class == nil then
        return nil
    end
)lua";
    }
    source += R"lua(
    return original(object, key)
end
)lua";
    return source;
}

// Pushes the per-state dispatch table, or nil before the first class.
void pushDispatch(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kDispatchKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Records in the mirror the peer of the user data at index (none when its
// environment is the registry). Nothing before the first class.
void mirrorPeer(lua_State* L, int index)
{
    pushDispatch(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushliteral(L, "peers");
    lua_rawget(L, -2);
    lua_pushvalue(L, index);
    lua_getfenv(L, index);
    if (lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// The new-index metamethod of a class table (upvalue 1: tolua++'s own).
// For a user data it is tolua++'s (a C setter of the class, else a field of
// the object's peer table), then notes the peer. For a class table, such as
// `function fw.Node:extra() end` assigns to: a C setter of the table's
// ".set" when there is one, else the field is stored in the table itself.
// tolua++'s own hands a class table on to the new-index metamethod of the
// class above, which is its own again, and runs out of stack for any class
// that has a base.
int newindexMethod(lua_State* L)
{
    lua_settop(L, 3);
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 0);
        mirrorPeer(L, 1);
        return 0;
    }
    if (lua_istable(L, 1) && lua_getmetatable(L, 1)) {
        lua_pushliteral(L, ".set");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_iscfunction(L, -1)) {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 3);
                lua_call(L, 2, 0);
                return 0;
            }
        }
        lua_settop(L, 3);
    }
    lua_rawset(L, 1);
    return 0;
}

int setpeerMethod(lua_State* L)
{
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        mirrorPeer(L, 1);
    }
    return 0;
}

// The metamethod tolua++ gives every class table (read from the common
// class it makes when it opens), or null.
lua_CFunction toluaEvent(lua_State* L, const char* event)
{
    luaL_getmetatable(L, "tolua_commonclass");
    lua_CFunction function = nullptr;
    if (lua_istable(L, -1)) {
        lua_pushstring(L, event);
        lua_rawget(L, -2);
        function = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return function;
}

// Makes the dispatch table of this state on first use and pushes it; pushes
// nil when tolua++'s metamethods cannot be found or the lookup cannot be
// built, and the classes keep tolua++'s own.
void pushOrMakeDispatch(lua_State* L)
{
    pushDispatch(L);
    if (!lua_isnil(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    const lua_CFunction originalIndex = toluaEvent(L, "__index");
    const lua_CFunction originalNewindex = toluaEvent(L, "__newindex");
    const std::string source = indexSource();
    if (!originalIndex || !originalNewindex ||
        luaL_loadbuffer(L, source.data(), source.size(), "=class method lookup") != 0) {
        lua_settop(L, lua_gettop(L) - (originalIndex && originalNewindex ? 1 : 0));
        lua_pushnil(L);
        return;
    }
    const int chunk = lua_gettop(L);
    lua_newtable(L);
    const int dispatch = lua_gettop(L);

    // The mirror forgets a user data and its peer as soon as either is
    // unreachable elsewhere, so it never keeps either alive.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "kv");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, dispatch, "peers");

    lua_pushvalue(L, chunk);
    lua_insert(L, -2);
    lua_pushcfunction(L, originalIndex);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_settop(L, chunk - 1);
        lua_pushnil(L);
        return;
    }
    lua_setfield(L, dispatch, "index");
    lua_pushcfunction(L, originalNewindex);
    lua_pushcclosure(L, &newindexMethod, 1);
    lua_setfield(L, dispatch, "newindex");

    // tolua.setpeer gives peers too.
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "setpeer");
        if (lua_isfunction(L, -1)) {
            lua_pushcclosure(L, &setpeerMethod, 1);
            lua_setfield(L, -2, "setpeer");
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);

    lua_pushlightuserdata(L, const_cast<char*>(&kDispatchKey));
    lua_pushvalue(L, dispatch);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_remove(L, chunk);
    // The push helpers below this layer tell the mirror about peers through
    // their hook; before any state has a lookup there is nothing to tell.
    toluafix_set_peer_hook(&notePeer);
}

// Gives the class table of luaType the method lookup and the new-index
// metamethod that keeps the mirror, when it still has tolua++'s own.
void installMethodLookup(lua_State* L, const char* luaType)
{
    pushOrMakeDispatch(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    luaL_getmetatable(L, luaType);
    if (lua_istable(L, -1)) {
        const lua_CFunction originalIndex = toluaEvent(L, "__index");
        lua_pushliteral(L, "__index");
        lua_rawget(L, -2);
        const bool toluaIndex = lua_tocfunction(L, -1) == originalIndex;
        lua_pop(L, 1);
        if (toluaIndex) {
            lua_pushliteral(L, "__index");
            lua_pushliteral(L, "index");
            lua_rawget(L, -4);
            lua_rawset(L, -3);
            lua_pushliteral(L, "__newindex");
            lua_pushliteral(L, "newindex");
            lua_rawget(L, -4);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 2);
}

} // namespace

void notePeer(lua_State* L, int index)
{
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    if (lua_type(L, index) != LUA_TUSERDATA) {
        return;
    }
    mirrorPeer(L, index);
}

void forgetUserData(lua_State* L, void* object, const char* luaType)
{
    if (!L || !object) {
        return;
    }
    toluafix_push_ubox(L, luaType);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TUSERDATA) {
            *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

namespace {

// What a state's watch token holds: its list and itself.
struct Watch {
    WatchedStates* list;
    lua_State* state;
};

} // namespace

void WatchedStates::watch(lua_State* L)
{
    if (!L) {
        return;
    }
    // The token is filed under the list's address, so each list watches a
    // state once.
    lua_pushlightuserdata(L, this);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool watched = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (watched) {
        return;
    }
    lua_pushlightuserdata(L, this);
    *static_cast<Watch*>(lua_newuserdata(L, sizeof(Watch))) = Watch{this, L};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &WatchedStates::unwatch);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    _states.push_back(L);
}

// The collector of a state's watch token: the state is closing.
int WatchedStates::unwatch(lua_State* L)
{
    const Watch watch = *static_cast<Watch*>(lua_touserdata(L, 1));
    auto& states = watch.list->_states;
    states.erase(std::remove(states.begin(), states.end(), watch.state), states.end());
    return 0;
}

void WatchedStates::forget(void* object, const char* luaType) const
{
    for (lua_State* L : _states) {
        forgetUserData(L, object, luaType);
    }
}

void* receiver(lua_State* L, const char* luaType)
{
    void* block = nullptr;
    const void* metatable = receiverMetatable(L, &block);
    ReceiverCache* cache = metatable ? receiverCache(L) : nullptr;
    if (cache && !cache->isFor(luaType)) {
        cache = nullptr;
    }
    if (cache && cache->holds(metatable)) {
        return *static_cast<void**>(block);
    }
    if (lua_gettop(L) < 1 || lua_isnil(L, 1) || !luaconv::isUserType(L, 1, luaType)) {
        return nullptr;
    }
    if (lua_istable(L, 1)) {
        lua_pushliteral(L, ".c_instance");
        lua_gettable(L, 1);
        lua_replace(L, 1);
    } else if (cache) {
        cache->remember(metatable);
    }
    return tolua_tousertype(L, 1, nullptr);
}

int registerClassNamed(lua_State* L, const char* name, const char* luaType, const char* base, const char* runtimeName,
                       lua_CFunction collector, const Method* methods, int count)
{
    tolua_usertype(L, luaType);
    tolua_cclass(L, name, luaType, base, collector);
    installMethodLookup(L, luaType);
    tolua_beginmodule(L, name);
    if (count > 0) {
        pushReceiverCache(L, luaType);
        for (int i = 0; i < count; ++i) {
            lua_pushstring(L, methods[i].name);
            lua_pushvalue(L, -2);
            lua_pushcclosure(L, methods[i].function, 1);
            lua_rawset(L, -4);
        }
        lua_pop(L, 1);
    }
    tolua_endmodule(L);
    g_luaType[runtimeName] = luaType;
    g_typeCast[name] = luaType;
    return 1;
}

std::string takeArgumentString()
{
    ArgumentStrings& pool = t_argumentStrings;
    if (pool.lent == pool.strings.size()) {
        pool.strings.emplace_back();
    }
    return std::move(pool.strings[pool.lent++]);
}

void giveArgumentString(std::string&& text)
{
    ArgumentStrings& pool = t_argumentStrings;
    if (pool.lent == 0) {
        return;
    }
    // Every string below the depth is lent out, so the one under it is free
    // to take this one's room, whichever argument comes back first.
    text.clear();
    if (text.capacity() > kKeptArgumentBytes) {
        text = std::string();
    }
    pool.strings[--pool.lent] = std::move(text);
}

void pushRegistryTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, name);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

void openModule(lua_State* L, const char* name)
{
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    if (name) {
        tolua_module(L, name, 0);
        tolua_beginmodule(L, name);
    }
}

void closeModule(lua_State* L, const char* name)
{
    if (name) {
        tolua_endmodule(L);
    }
    tolua_endmodule(L);
}

void setGlobalFunctions(lua_State* L, const luaL_Reg* functions, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        lua_pushcfunction(L, functions[i].func);
        lua_setglobal(L, functions[i].name);
    }
}

int registerModule(lua_State* L, std::initializer_list<lua_CFunction> steps)
{
    if (!L) {
        return 0;
    }
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        const int top = lua_gettop(L);
        for (lua_CFunction step : steps) {
            step(L);
            lua_settop(L, top);
        }
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace fw::luabind

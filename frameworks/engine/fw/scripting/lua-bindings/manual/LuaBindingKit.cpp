#include "scripting/lua-bindings/manual/LuaBindingKit.h"

#include <cstring>
#include <new>

namespace fw::luabind {

namespace {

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

// Upvalues of the method lookup.
constexpr int kOriginalIndex = 1;
constexpr int kGetterKey = 2;

// The index metamethod of a class table registered through the kit. It
// answers exactly what tolua++'s own does: for a user data, a field of its
// peer table first; then, class by class up the inheritance, a field of the
// class table itself and a C getter of the class's ".get" table. It walks
// with plain raw reads and keys made once, where tolua++'s walk builds a
// string for every class it passes. Everything else (tables, numeric keys,
// array variables) goes to tolua++'s own metamethod.
int indexMethod(lua_State* L)
{
    const auto original = [L] {
        lua_settop(L, 2);
        lua_pushvalue(L, lua_upvalueindex(kOriginalIndex));
        lua_insert(L, 1);
        lua_call(L, 2, 1);
        return 1;
    };
    // Called by Lua with exactly the object and the key.
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_isnumber(L, 2)) {
        return original();
    }
    // The object's own fields: its peer table, unless it shares the registry.
    lua_getfenv(L, 1);
    if (!lua_rawequal(L, 3, LUA_REGISTRYINDEX)) {
        lua_pushvalue(L, 2);
        lua_gettable(L, 3);
        if (!lua_isnil(L, 4)) {
            return 1;
        }
        lua_settop(L, 3);
    }
    // Stack: object, key, peer, class table.
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    for (;;) {
        lua_pushvalue(L, 2);
        lua_rawget(L, 4);
        if (!lua_isnil(L, 5)) {
            return 1;
        }
        lua_pushvalue(L, lua_upvalueindex(kGetterKey));
        lua_rawget(L, 4);
        if (lua_istable(L, 6)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, 6);
            if (lua_iscfunction(L, 7)) {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 2);
                lua_call(L, 2, 1);
                return 1;
            }
            if (lua_istable(L, 7)) {
                // An array variable: tolua++ builds and caches its proxy.
                return original();
            }
        }
        // The next class up replaces this one; none left: nil.
        if (!lua_getmetatable(L, 4)) {
            lua_pushnil(L);
            return 1;
        }
        lua_replace(L, 4);
        lua_settop(L, 4);
    }
}

// Puts the method lookup on the class table of luaType, keeping tolua++'s
// own as the fallback; a class registered again keeps the one it has.
void installMethodLookup(lua_State* L, const char* luaType)
{
    luaL_getmetatable(L, luaType);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1) || lua_tocfunction(L, -1) == &indexMethod) {
        lua_pop(L, 2);
        return;
    }
    lua_pushliteral(L, ".get");
    lua_pushcclosure(L, &indexMethod, 2);
    lua_pushliteral(L, "__index");
    lua_insert(L, -2);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

} // namespace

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

} // namespace fw::luabind

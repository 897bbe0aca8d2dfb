// Object arguments of the hand-written creators that take objects in open
// lists (menus, toggles, multiplexes, sequences, spawns): a value that holds
// no object is skipped, an object of the class is taken, and an object of any
// other class is refused, as the engine would use it as the class it expects.
// And text arguments that may be left out.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// The engine object an argument holds (a table standing for one gives its
// ".c_instance"); null for anything else.
inline Ref* refArgument(lua_State* L, int lo)
{
    if (!lua_istable(L, lo)) {
        return luaconv::refAt(L, lo);
    }
    lua_pushliteral(L, ".c_instance");
    lua_gettable(L, lo);
    Ref* ref = luaconv::refAt(L, -1);
    lua_pop(L, 1);
    return ref;
}

// Whether the argument can be taken as a T: a value that holds no object
// (nil, a number, a text, a released object) can, as null; an object must be
// a T.
template <class T>
bool takesAs(lua_State* L, int lo)
{
    return !luaconv::userPointer(L, lo) || dynamic_cast<T*>(refArgument(L, lo));
}

// The argument as a T; null when it holds none. Check takesAs first.
template <class T>
T* objectAt(lua_State* L, int lo)
{
    return dynamic_cast<T*>(refArgument(L, lo));
}

// Whether every argument from index first on can be taken as a T.
template <class T>
bool allTakeAs(lua_State* L, int first)
{
    for (int i = first; i <= lua_gettop(L); ++i) {
        if (!takesAs<T>(L, i)) {
            return false;
        }
    }
    return true;
}

// The arguments from index 2 on that hold objects, in order; the values that
// hold none are skipped. Check allTakeAs first.
template <class T>
Vector<T*> objectsFrom(lua_State* L)
{
    Vector<T*> objects;
    for (int i = 2; i <= lua_gettop(L); ++i) {
        if (T* object = objectAt<T>(L, i)) {
            objects.pushBack(object);
        }
    }
    return objects;
}

// A text argument: strings and numbers give their bytes, an absent or nil
// value the empty text. False for any other value.
inline bool optionalText(lua_State* L, int lo, std::string* out)
{
    const int type = lua_type(L, lo);
    if (type == LUA_TNONE || type == LUA_TNIL) {
        out->clear();
        return true;
    }
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return false;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, lo, &length);
    out->assign(text, length);
    return true;
}

} // namespace fw::luamanual

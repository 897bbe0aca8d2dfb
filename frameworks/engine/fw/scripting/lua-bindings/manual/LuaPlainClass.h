// Classes that the scripts reach the way tolua++ alone registers them: value
// types with fields and hand-written classes outside the generated tables.
#pragma once

#include <initializer_list>

#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lua.h"
}

namespace fw::luabind {

// A field of such a class: its getter and its setter (null for a field
// scripts only read).
struct Field {
    const char* name;
    lua_CFunction get;
    lua_CFunction set;
};

// Registers the class table under the open module, told to neither the
// method lookup of registerClassNamed nor the type-name maps: the user type,
// the class table with its base (empty for none) and collector, the fields and
// then the methods.
void registerClassTable(lua_State* L, const char* name, const char* luaType, const char* base, lua_CFunction collector,
                        std::initializer_list<Method> methods, std::initializer_list<Field> fields = {});

// registerClassTable, then the class filed under runtimeName in the type map
// and under name in the class-name map.
void registerPlainClass(lua_State* L, const char* name, const char* luaType, const char* base, const char* runtimeName,
                        lua_CFunction collector, std::initializer_list<Method> methods,
                        std::initializer_list<Field> fields = {});

} // namespace fw::luabind

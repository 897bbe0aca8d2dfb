/*
 * Registers a hand-written class with tolua++ and, for plain classes, also files its Lua type name
 * in the two shared type maps.
 */
#include "scripting/lua-bindings/manual/LuaPlainClass.h"

#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::luabind {

void registerClassTable(lua_State* L, const char* name, const char* luaType, const char* base, lua_CFunction collector,
                        std::initializer_list<Method> methods, std::initializer_list<Field> fields)
{
    // Creates the metatable that tolua_cclass then ties to the base and the collector, so it has
    // to come first.
    tolua_usertype(L, luaType);
    tolua_cclass(L, name, luaType, base, collector);
    // Opens the class table; fields and methods land in it until the matching tolua_endmodule.
    tolua_beginmodule(L, name);
    for (const Field& field : fields) {
        tolua_variable(L, field.name, field.get, field.set);
    }
    for (const Method& method : methods) {
        tolua_function(L, method.name, method.function);
    }
    tolua_endmodule(L);
}

void registerPlainClass(lua_State* L, const char* name, const char* luaType, const char* base, const char* runtimeName,
                        lua_CFunction collector, std::initializer_list<Method> methods,
                        std::initializer_list<Field> fields)
{
    registerClassTable(L, name, luaType, base, collector, methods, fields);
    g_luaType[runtimeName] = luaType;
    g_typeCast[name] = luaType;
}

} // namespace fw::luabind

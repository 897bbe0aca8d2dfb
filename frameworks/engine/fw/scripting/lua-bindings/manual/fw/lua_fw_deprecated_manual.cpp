// register_deprecated_classes and register_deprecated_functions: the older
// global classes and functions, and tolua.cast with the older names.
#include "scripting/lua-bindings/manual/fw/lua_fw_deprecated_manual.hpp"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>

#include "math/MatrixStackCompat.h"
#include "scripting/lua-bindings/auto/lua_fw_deprecated_labels_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"

namespace {

using fw::luamanual::checkArguments;
using fw::luamanual::raiseFailure;
using fw::luamanual::requireArguments;

// ---- FWPoint, FWRect, FWSize -------------------------------------------------------
// Their constructors ("new", "new_local" and a call of the class table) make
// plain tables: no object of these types ever exists. Each takes either
// nothing or all the components.

// Checks the class table of `type` and either nothing or `components`
// numbers after it; raises "#ferror in function 'new'." otherwise. True when
// the components were given.
bool valueArguments(lua_State* L, const char* type, const char* components)
{
    tolua_Error err;
    if (tolua_isusertable(L, 1, type, 0, &err) && checkArguments(L, 2, components, &err)) {
        return true;
    }
    if (!tolua_isusertable(L, 1, type, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        raiseFailure(L, "#ferror in function 'new'.", &err);
    }
    return false;
}

float componentAt(lua_State* L, int lo)
{
    return static_cast<float>(lua_tonumber(L, lo));
}

// The value made from the numbers after the class table, in order.
template <class Value, size_t... I>
Value componentsAt(lua_State* L, std::index_sequence<I...>)
{
    return Value(componentAt(L, static_cast<int>(I) + 2)...);
}

// A constructor of one of these classes: the value from its N components
// when they were all given, else the type's zero value, pushed as a table.
template <class Value, size_t N, void (*push)(lua_State*, const Value&)>
int newValue(lua_State* L, const char* type)
{
    static_assert(N == 2 || N == 4, "the classes have two or four components");
    Value value;
    if (valueArguments(L, type, N == 2 ? "nn" : "nnnn")) {
        value = componentsAt<Value>(L, std::make_index_sequence<N>());
    }
    push(L, value);
    return 1;
}

int newPoint(lua_State* L)
{
    return newValue<fw::Vec2, 2, vec2_to_luaval>(L, "FWPoint");
}

int newRect(lua_State* L)
{
    return newValue<fw::Rect, 4, rect_to_luaval>(L, "FWRect");
}

int newSize(lua_State* L)
{
    return newValue<fw::Size, 2, size_to_luaval>(L, "FWSize");
}

void registerValueClass(lua_State* L, const char* name, lua_CFunction make)
{
    tolua_cclass(L, name, name, "", nullptr);
    tolua_beginmodule(L, name);
    tolua_function(L, "new", make);
    tolua_function(L, "new_local", make);
    tolua_function(L, ".call", make);
    tolua_endmodule(L);
}

// ---- kmGL functions ---------------------------------------------------------------
// They act on the director's current matrix stack.

int glPushMatrix(lua_State* L)
{
    requireArguments(L, 1, "", "#ferror in function 'kmGLPushMatrix'.");
    fw::kmGLPushMatrix();
    return 0;
}

int glPopMatrix(lua_State* L)
{
    requireArguments(L, 1, "", "#ferror in function 'kmGLPopMatrix'.");
    fw::kmGLPopMatrix();
    return 0;
}

int glTranslatef(lua_State* L)
{
    requireArguments(L, 1, "nnn", "#ferror in function 'kmGLTranslatef'.");
    fw::kmGLTranslatef(componentAt(L, 1), componentAt(L, 2), componentAt(L, 3));
    return 0;
}

// The identity with its first elements replaced, in storage order, by the
// table's numbers (at most 16: a longer table's rest is not read). A
// non-number element raises and loads nothing; a GL node's handler table
// loads the node's transform.
int glLoadMatrix(lua_State* L)
{
    requireArguments(L, 1, "t", "#ferror in function 'kmGLLoadMatrix'.");
    fw::Mat4 matrix = fw::Mat4::IDENTITY;
    const size_t length = std::min<size_t>(lua_objlen(L, 1), 16);
    for (size_t k = 1; k <= length; ++k) {
        lua_rawgeti(L, 1, static_cast<int>(k));
        if (!lua_isnumber(L, -1)) {
            lua_pop(L, 1);
            tolua_Error err;
            err.index = 1;
            err.array = 0;
            err.type = "table of numbers";
            return raiseFailure(L, "#ferror in function 'kmGLLoadMatrix'.", &err);
        }
        matrix.m[k - 1] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    fw::kmGLLoadMatrix(matrix);
    return 0;
}

// ---- tolua.cast ----------------------------------------------------------------------

// The names that keep their "FW": the older value classes' own and one class
// whose name merely starts so.
bool keepsPrefix(const std::string& name)
{
    for (const char* kept : {"SBAnimationManager", "FWString", "FWPoint", "FWRect", "FWSize", "FWArray"}) {
        if (name.find(kept) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether a Lua type of that name is registered.
bool knownType(lua_State* L, const char* type)
{
    luaL_getmetatable(L, type);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    return known;
}

// Pushes the object of argument 1 as `type`, or nil. A cast that would type
// an object as a class it is not is refused: the object would be used as that
// class by every binding that takes it. An engine object counts as the class
// it really is (its most derived registered class); any other object as the
// type of its user data. A light user data holds no type to check.
int castTo(lua_State* L, const char* type)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || !knownType(L, type)) {
        lua_pushnil(L);
        return 1;
    }
    if (fw::Ref* object = fw::luaconv::refAt(L, 1)) {
        const std::string* actual = fw::luaconv::registeredLuaType(typeid(*object).name());
        if (actual) {
            const std::string name = *actual;
            toluafix_pushusertype_fwobject(L, static_cast<int>(object->_ID), &object->_luaID, object, name.c_str());
        } else {
            lua_pushvalue(L, 1);
        }
    } else {
        lua_pushvalue(L, 1);
    }
    if (!fw::luaconv::isUserType(L, -1, type)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return 1;
    }
    // Typed as the class asked for, or kept as a class derived from it.
    void* pointer = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    if (!pointer) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, pointer, type);
    return 1;
}

// tolua.cast(value, name): a name that starts with "FW" loses it (unless it
// names an older class); another is looked up among the class names ("Sprite"
// gives "fw.Sprite"). A missing name or a type no registration declares gives
// nil.
int cast(lua_State* L)
{
    if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER) {
        lua_pushnil(L);
        return 1;
    }
    std::string name = lua_tostring(L, 2);
    if (name.rfind("FW", 0) == 0 && !keepsPrefix(name)) {
        name.erase(0, 2);
        if (name.empty()) {
            lua_pushnil(L);
            return 1;
        }
        return castTo(L, name.c_str());
    }
    auto mapped = g_typeCast.find(name);
    if (mapped != g_typeCast.end()) {
        name = mapped->second;
    }
    return castTo(L, name.c_str());
}

} // namespace

// The older global classes, the older labels inside fw and the kmGL
// functions.
int register_deprecated_classes(lua_State* L)
{
    fw::luabind::openModule(L, nullptr);
    for (const char* type : {"FWPoint", "FWRect", "FWSize", "FWArray", "FWString"}) {
        tolua_usertype(L, type);
    }
    registerValueClass(L, "FWPoint", newPoint);
    registerValueClass(L, "FWRect", newRect);
    registerValueClass(L, "FWSize", newSize);
    fw::luamanual::registerFWArray(L);
    fw::luamanual::registerFWString(L);

    tolua_module(L, "fw", 0);
    tolua_beginmodule(L, "fw");
    lua_register_fw_LabelBMFont(L);
    lua_register_fw_LabelTTF(L);
    tolua_endmodule(L);

    tolua_function(L, "kmGLPushMatrix", glPushMatrix);
    tolua_function(L, "kmGLTranslatef", glTranslatef);
    tolua_function(L, "kmGLPopMatrix", glPopMatrix);
    tolua_function(L, "kmGLLoadMatrix", glLoadMatrix);
    fw::luabind::closeModule(L, nullptr);
    return 0;
}

// Replaces tolua.cast. The array-taking creators of the older interface are
// not offered: the tables they would extend are never registered under the
// names they look for.
int register_deprecated_functions(lua_State* L)
{
    if (!L) {
        return 0;
    }
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "tolua");
        if (lua_istable(L, -1)) {
            lua_pushcfunction(L, cast);
            lua_setfield(L, -2, "cast");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 0;
}

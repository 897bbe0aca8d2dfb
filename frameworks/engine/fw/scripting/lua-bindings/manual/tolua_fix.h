// The engine's layer over tolua++: per-state tables that tie engine objects
// to their one Lua user data and script functions to handler identifiers,
// plus the value root that pins a pushed object's user data while it lives.
#pragma once

#include "tolua++.h"

namespace fw {
class Ref;
}

// Registry keys of the tables this layer keeps in every Lua state.
#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"
#define TOLUA_VALUE_ROOT "tolua_value_root"

// Opens tolua++ in the state (once) and sets the three reference tables to new
// empty tables; the value root is created when missing.
void toluafix_open(lua_State* L);

// Pushes an engine object as its one user data, typed by its dynamic class when
// that class is registered and by defaultType otherwise, and pins it in the
// value root. The first push into any state gives the object its Lua id
// (*luaId = scriptId) and files it in the reference tables. Returns 0, or -1
// (nil pushed) for a null object or id address.
int toluafix_pushusertype_fwobject(lua_State* L, int scriptId, int* luaId, fw::Ref* object, const char* defaultType);

// Cuts an object's user data off when the object dies: unpins it, drops the
// fields scripts stored on it and makes it hold null. 0 removed; -1 id 0 or a
// damaged entry; -2 no object under the id; -3 user data already collected.
int toluafix_remove_object_by_refid(lua_State* L, int refid);

// Pushes the user-data cache (address to user data) of type's class family,
// or tolua++'s global one when the type has none; nil when neither exists.
void toluafix_push_ubox(lua_State* L, const char* type);

// Stores the function at the (absolute) index under a new handler identifier;
// 0, with no identifier used, when the value is not a function.
int toluafix_ref_function(lua_State* L, int lo, int def);
// Pushes the function a handler identifier names, or nil.
void toluafix_push_function_by_refid(lua_State* L, int refid);
void toluafix_remove_function_by_refid(lua_State* L, int refid);

// True when lo is inside the stack and holds a function; otherwise fills err
// for tolua_error.
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);

// The register and unregister methods of the classes whose one script handler
// of a type the handler registry keeps under the object's Ref address (nodes,
// menu items, layers): the call on an object of luaType with a wrong number
// of arguments is refused with the hand-written bindings' text.
#pragma once

#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// The function argument becomes the object's handler of that type; a value
// that is not a function only drops the old one.
template <class T>
int registerObjectHandler(lua_State* L, const char* luaType, const char* binding, const char* display,
                          ScriptHandlerMgr::HandlerType type)
{
    Ref* object = luabind::self<T>(L, luaType, binding).get();
    luabind::requireCount(L, display, 1, luabind::kLineEnd);
    ScriptHandlerMgr::getInstance()->setObjectHandler(object, toluafix_ref_function(L, 2, 0), type);
    return 0;
}

template <class T>
int unregisterObjectHandler(lua_State* L, const char* luaType, const char* binding, const char* display,
                            ScriptHandlerMgr::HandlerType type)
{
    Ref* object = luabind::self<T>(L, luaType, binding).get();
    luabind::requireCount(L, display, 0, luabind::kLineEnd);
    ScriptHandlerMgr::getInstance()->removeObjectHandler(object, type);
    return 0;
}

} // namespace fw::luamanual

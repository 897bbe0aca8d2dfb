// The hand-written method of fw.GLView (auto/data/director_glview.txt): the
// view's current touches as an array.
#include <vector>

#include "base/Touch.h"
#include "platform/GLView.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

int lua_fw_GLView_getAllTouches(lua_State* L)
{
    return luabind::pushListResult<GLView>(L, "fw.GLView", "lua_fw_GLView_getAllTouches", "fw.GLView:getAllTouches",
                                           "fw.Touch", [](GLView* view) { return view->getAllTouches(); });
}

} // namespace

TableRows directorGlviewRows()
{
    return oneMethodRows<lua_fw_GLView_getAllTouches>("fw.GLView", "getAllTouches");
}

} // namespace fw::luamanual

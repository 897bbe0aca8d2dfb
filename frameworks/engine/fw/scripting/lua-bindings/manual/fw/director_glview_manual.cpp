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
    auto view = luabind::self<GLView>(L, "fw.GLView", "lua_fw_GLView_getAllTouches");
    luabind::requireCount(L, "fw.GLView:getAllTouches", 0, luabind::kMemberEnd);
    const std::vector<Touch*> touches = view->getAllTouches();
    luabind::pushObjectList(L, "fw.Touch", touches);
    return 1;
}

} // namespace

TableRows directorGlviewRows()
{
    static const Entry kGLView[] = {{"getAllTouches", lua_fw_GLView_getAllTouches}};
    static const ClassRow kRows[] = {classRow("fw.GLView", kGLView)};
    return tableRows(kRows);
}

} // namespace fw::luamanual

// The hand-written method of fw.UserDefault (auto/data/user_default.txt):
// the singleton, pushed as a plain value that no collection deletes.
#include "platform/UserDefault.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

int lua_fw_UserDefault_getInstance(lua_State* L)
{
    luabind::requireCount(L, "fw.UserDefault:getInstance", 0, luabind::kLineEnd);
    // The singleton is never the script's: no collection.
    tolua_pushusertype(L, UserDefault::getInstance(), "fw.UserDefault");
    return 1;
}

} // namespace

TableRows userDefaultRows()
{
    return oneMethodRows<lua_fw_UserDefault_getInstance>("fw.UserDefault", "getInstance");
}

} // namespace fw::luamanual

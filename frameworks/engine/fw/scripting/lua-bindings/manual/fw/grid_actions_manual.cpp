// The hand-written method of the grid actions (auto/data/grid_actions.txt):
// the reverse, pushed as a grid action (its own class has no Lua type).
#include "2d/actions/ActionGrid.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_action_support.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

int lua_fw_GridAction_reverse(lua_State* L)
{
    return reverseAs<GridAction>(L, "fw.GridAction", "lua_fw_GridAction_reverse", "fw.GridAction:reverse");
}

} // namespace

TableRows gridActionsRows()
{
    return oneMethodRows<lua_fw_GridAction_reverse>("fw.GridAction", "reverse");
}

} // namespace fw::luamanual

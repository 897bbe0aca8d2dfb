// The hand-written form of fw.AtlasNode (auto/data/atlas_node.txt): setBlendFunc
// with two numbers in front of the generated one-table form.
#include "2d/AtlasNode.h"
#include "scripting/lua-bindings/auto/lua_fw_atlas_node_auto.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

int lua_fw_AtlasNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<AtlasNode>(L, "fw.AtlasNode", "lua_fw_AtlasNode_setBlendFunc",
                                              lua_fw_AtlasNode_setBlendFunc);
}

} // namespace

TableRows atlasNodeRows()
{
    return oneMethodRows<lua_fw_AtlasNode_setBlendFunc_manual>("fw.AtlasNode", "setBlendFunc");
}

} // namespace fw::luamanual

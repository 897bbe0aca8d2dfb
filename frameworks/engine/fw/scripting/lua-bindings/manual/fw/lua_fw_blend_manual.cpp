#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"

#include "2d/AtlasNode.h"
#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "scripting/lua-bindings/auto/lua_fw_atlas_node_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_draw_node_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_layers_auto.hpp"

namespace fw::luamanual {

int lua_fw_AtlasNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<AtlasNode>(L, "fw.AtlasNode", "lua_fw_AtlasNode_setBlendFunc",
                                              lua_fw_AtlasNode_setBlendFunc);
}

int lua_fw_DrawNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<DrawNode>(L, "fw.DrawNode", "lua_fw_DrawNode_setBlendFunc",
                                             lua_fw_DrawNode_setBlendFunc);
}

int lua_fw_LayerColor_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<LayerColor>(L, "fw.LayerColor", "lua_fw_LayerColor_setBlendFunc",
                                               lua_fw_LayerColor_setBlendFunc);
}

} // namespace fw::luamanual

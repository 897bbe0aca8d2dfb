/*
 * Lets scripts set a node's blend factors as two plain numbers on five node classes, keeping the
 * table form working. Each function hands its class, its Lua type name and the generated binding
 * to setBlendFuncWithFactors, which picks by argument count: node:setBlendFunc(1, 0) is handled
 * there, while a call with one table reaches the generated function with the Lua stack untouched.
 * Nothing is kept between calls.
 */
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"

#include "2d/AtlasNode.h"
#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "2d/MotionStreak.h"
#include "2d/SpriteBatchNode.h"
#include "scripting/lua-bindings/auto/lua_fw_atlas_node_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_draw_node_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_layers_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_motion_streak_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_sprite_batch_node_auto.hpp"

namespace fw::luamanual {

int lua_fw_DrawNode_setBlendFunc_manual(lua_State* L)
{
    // The template class, the type name and the fallback must all belong to one class, since the
    // receiver is fetched as that class under that name.
    return setBlendFuncWithFactors<DrawNode>(L, "fw.DrawNode", "lua_fw_DrawNode_setBlendFunc",
                                             lua_fw_DrawNode_setBlendFunc);
}

int lua_fw_LayerColor_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<LayerColor>(L, "fw.LayerColor", "lua_fw_LayerColor_setBlendFunc",
                                               lua_fw_LayerColor_setBlendFunc);
}

int lua_fw_SpriteBatchNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<SpriteBatchNode>(L, "fw.SpriteBatchNode", "lua_fw_SpriteBatchNode_setBlendFunc",
                                                    lua_fw_SpriteBatchNode_setBlendFunc);
}

int lua_fw_MotionStreak_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<MotionStreak>(L, "fw.MotionStreak", "lua_fw_MotionStreak_setBlendFunc",
                                                 lua_fw_MotionStreak_setBlendFunc);
}

int lua_fw_AtlasNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<AtlasNode>(L, "fw.AtlasNode", "lua_fw_AtlasNode_setBlendFunc",
                                              lua_fw_AtlasNode_setBlendFunc);
}

} // namespace fw::luamanual

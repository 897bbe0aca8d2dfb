// The hand-written form of fw.MotionStreak (auto/data/motion_streak.txt): setBlendFunc
// with two numbers in front of the generated one-table form.
#include "2d/nodes/MotionStreak.h"
#include "scripting/lua-bindings/auto/lua_fw_motion_streak_auto.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

int lua_fw_MotionStreak_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<MotionStreak>(L, "fw.MotionStreak", "lua_fw_MotionStreak_setBlendFunc",
                                                 lua_fw_MotionStreak_setBlendFunc);
}

} // namespace

TableRows motionStreakRows()
{
    return oneMethodRows<lua_fw_MotionStreak_setBlendFunc_manual>("fw.MotionStreak", "setBlendFunc");
}

} // namespace fw::luamanual

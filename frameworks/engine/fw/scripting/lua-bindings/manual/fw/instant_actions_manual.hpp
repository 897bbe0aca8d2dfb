// The hand-written forms of the scheduler and the actions: script timers, the
// call-function action whose function is a Lua function (with an optional
// table of data), sequences and spawns from open argument lists or an array,
// spline and Bezier actions from arrays of points, the reverse of camera and
// grid actions under their own types, and the orbit camera's spherical
// coordinates.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Stored into the class tables by register_core_manual_bindings.
int lua_fw_Scheduler_scheduleScriptFunc(lua_State* L);
int lua_fw_Scheduler_unscheduleScriptEntry(lua_State* L);
int lua_fw_CallFunc_create(lua_State* L);
int lua_fw_Sequence_create(lua_State* L);
int lua_fw_Spawn_create(lua_State* L);
int lua_fw_CardinalSplineBy_create(lua_State* L);
int lua_fw_CatmullRomBy_create(lua_State* L);
int lua_fw_CatmullRomTo_create(lua_State* L);
int lua_fw_BezierBy_create(lua_State* L);
int lua_fw_BezierTo_create(lua_State* L);
int lua_fw_ActionCamera_reverse(lua_State* L);
int lua_fw_GridAction_reverse(lua_State* L);
int lua_fw_OrbitCamera_sphericalRadius(lua_State* L);

} // namespace fw::luamanual

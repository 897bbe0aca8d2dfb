#pragma once

struct lua_State;

// Module "zq": TrackAction2 and TrackAction.
int register_all_zq_actions(lua_State* L);
// Module "zq": BezierAction.
int register_zq_bezier_action(lua_State* L);

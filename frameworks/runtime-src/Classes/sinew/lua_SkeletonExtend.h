// The studio's skeleton node and its shared data record for scripts: the
// Lua types SkeletonExtend (on sn.SkeletonAnimation) and sinewSkeletonData
// in module sn.
#pragma once

struct lua_State;

// Opens module sn, registers SkeletonExtend with its methods (the generated
// ones and createDataAsyn) and sinewSkeletonData, and files both classes'
// run-time and class names under their own Lua types, so a SkeletonExtend
// reaches scripts as one. The stack ends as it began; returns 1.
int register_all_fw_zq_sinew(lua_State* L);

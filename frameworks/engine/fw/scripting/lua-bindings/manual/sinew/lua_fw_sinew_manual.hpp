// Module sn for scripts: the generated skeleton node classes, then the
// hand-written track control, listeners and event list of
// sn.SkeletonAnimation, then whatever the application adds to the module.
#pragma once

#include <string>
#include <vector>

struct lua_State;
using lua_CFunction = int (*)(lua_State*);

// Adds the hand-written functions to the class table of sn.SkeletonAnimation
// when it exists and files the studio skeleton class under that Lua type
// until the studio's own registration names it. The stack ends as it began;
// returns 0.
int register_all_fw_sinew_manual(lua_State* L);

// The generated classes, the hand-written part, then the registration the
// application installed (see setSinewStudioRegistration). Registers nothing
// when "_G" is not a table; the stack ends as it began. Returns 1.
int register_sinew_module(lua_State* L);

// The application's additions to module sn, run last by
// register_sinew_module; null for none.
void setSinewStudioRegistration(lua_CFunction registration);

namespace fw::luamanual {

// The method names the hand-written part stores into luaType's class table,
// in registration order.
std::vector<std::string> sinewHandWrittenNames(const char* luaType);

} // namespace fw::luamanual

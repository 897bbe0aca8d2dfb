// The network module of the scripts, registered once per Lua state.
#pragma once

struct lua_State;

// Registers the scripts' network classes when the state's _G is a table;
// returns 1.
int register_network_module(lua_State* L);

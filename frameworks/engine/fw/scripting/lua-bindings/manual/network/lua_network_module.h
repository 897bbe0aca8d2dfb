// The network module of the scripts, registered once per Lua state.
#pragma once

struct lua_State;

// When the state's _G is a table: the socket library's modules in
// package.preload, then the scripts' WebSocket and XMLHttpRequest classes;
// returns 1.
int register_network_module(lua_State* L);

// The scripts' "fw.WebSocket" class.
#pragma once

struct lua_State;

// Declares class WebSocket (Lua type "fw.WebSocket", no base, collected by
// deleting its object) in module fw with its creators and methods; returns 1.
int register_script_websocket_class(lua_State* L);
// Adds registerScriptHandler and unregisterScriptHandler to the class, which
// must be registered; returns 0 for a null state, else 1.
int register_script_websocket_handlers(lua_State* L);

// The scripts' side of the event bridge: the global class ZQHandlerHelper.
#pragma once

struct lua_State;

// Registers ZQHandlerHelper (new, addEventHandler, sendEvent, getInstance,
// removeAllEventHandler, removeEventHandler) as a global class.
int register_all_ZQHandlerHelper(lua_State* L);

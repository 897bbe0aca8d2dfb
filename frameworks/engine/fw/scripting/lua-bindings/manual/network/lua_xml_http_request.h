// The scripts' "fw.XMLHttpRequest" class.
#pragma once

struct lua_State;

// Declares class XMLHttpRequest (Lua type "fw.XMLHttpRequest", base "fw.Ref")
// in module fw, with its properties and methods; returns 1.
int register_script_xhr_class(lua_State* L);

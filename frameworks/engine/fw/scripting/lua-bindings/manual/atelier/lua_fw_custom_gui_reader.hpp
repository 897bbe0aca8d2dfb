// atl.CustomGUIReader for scripts: registers a widget class whose widgets a
// script creates and whose custom properties it applies.
#pragma once

struct lua_State;

// Registers atl.CustomGUIReader (base fw.Ref) with its static create in
// module atl, and files its type names. The stack ends as it began; returns 1.
int register_all_fw_custom_gui_reader(lua_State* L);

// The extension classes of module fw (the controls, as they come the views
// and the hot-update managers), which the application registers with its
// engine modules after the UI module.
#pragma once

struct lua_State;

// Registers the generated extension classes (register_all_fw_extension) in
// module fw. Returns 1; registers nothing when the state has no global table.
int register_extension_module(lua_State* L);

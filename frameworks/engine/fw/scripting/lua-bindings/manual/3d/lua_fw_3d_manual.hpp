// The 3D classes of module fw, which the application registers with its
// engine modules once module fw exists.
#pragma once

struct lua_State;

// Registers the generated 3D classes (register_all_fw_3d) in module fw.
// Returns 1; registers nothing when the state has no global table.
int register_all_fw_3d_manual(lua_State* L);

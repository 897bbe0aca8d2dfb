// The binding modules and the script loader that the Lua stack installs into
// its state, declared in the order the stack's init runs them.
#pragma once

struct lua_State;

int register_all_fw(lua_State* L);
int register_gl_bindings(lua_State* L);
int register_core_manual_bindings(lua_State* L);
int register_utils_bindings(lua_State* L);
int register_math_bindings(lua_State* L);
int register_all_fw_experimental(lua_State* L);
int register_all_fw_experimental_manual(lua_State* L);
int register_glnode_manual_bindings(lua_State* L);
int register_all_fw_physics(lua_State* L);
int register_all_fw_physics_manual(lua_State* L);
int register_luaobjcbridge(lua_State* L);
int register_deprecated_classes(lua_State* L);
int register_deprecated_functions(lua_State* L);
int register_script_handler_mgr(lua_State* L);

// The `require` searcher that finds modules through the engine's file
// utilities; installed at position 2 of package.loaders.
int scriptPackageLoader(lua_State* L);

// Binding modules whose classes are not part of this build yet. Each keeps its
// place in the stack's start-up order and registers nothing; a module's real
// registration replaces its entry here when the module is added.
#include "scripting/lua-bindings/manual/LuaRegistrations.h"

// register_all_fw is generated with the class bindings (auto/data).

int register_all_fw_experimental_webview(lua_State*) { return 0; }
int register_all_fw_experimental_manual(lua_State*) { return 0; }
int register_all_fw_physics(lua_State*) { return 0; }
int register_all_fw_physics_manual(lua_State*) { return 0; }

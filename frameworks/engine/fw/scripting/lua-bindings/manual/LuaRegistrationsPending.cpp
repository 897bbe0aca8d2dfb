// Binding modules whose classes are not part of this build yet. Each keeps its
// place in the stack's start-up order and registers nothing; a module's real
// registration replaces its entry here when the module is added.
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

// register_all_fw is generated with the class bindings (auto/data),
// register_all_fw_physics with those of auto/fw/physics, and
// register_all_fw_physics_manual is written by hand beside the others
// (manual/fw/lua_fw_physics_manual.cpp).

int register_all_fw_experimental_webview(lua_State*) { return 0; }
int register_all_fw_experimental_manual(lua_State*) { return 0; }

// Module fwexp's classes on top of fwui.Widget, which register_ui_module
// registers after the widgets.
int register_all_fw_experimental_video(lua_State*) { return 0; }
int register_all_fw_experimental_video_manual(lua_State*) { return 0; }
int register_all_fw_experimental(lua_State*) { return 0; }
int register_all_fw_experimental_webview_manual(lua_State*) { return 0; }

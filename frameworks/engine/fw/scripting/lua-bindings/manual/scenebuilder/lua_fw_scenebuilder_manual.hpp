// Module fw's SceneBuilder part for scripts: the generated reader and
// animation manager classes, the proxy class fw.SBProxy, and the functions
// the generated classes lack (SBReader:load and the manager's Lua
// callbacks).
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Registers fw.SBProxy in module fw (creating the module when missing).
int lua_register_fw_SBProxy(lua_State* L);

// Registers fw.SBProxy and adds the hand-written functions to the class
// tables of fw.SBReader and fw.SBAnimationManager when they exist. The
// stack ends as it began.
int register_all_fw_scenebuilder_manual(lua_State* L);

// The generated classes, then the hand-written part. Registers nothing when
// "_G" is not a table; the stack ends as it began. Returns 1.
int register_scenebuilder_module(lua_State* L);

namespace fw::luamanual {

// The method names the hand-written part stores into luaType's class table,
// in registration order.
std::vector<std::string> sceneBuilderHandWrittenNames(const char* luaType);

} // namespace fw::luamanual

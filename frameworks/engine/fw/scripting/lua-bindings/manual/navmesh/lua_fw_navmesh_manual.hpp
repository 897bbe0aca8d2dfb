// The navigation classes of module fw, which the application registers last
// of its engine modules.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Registers the generated navigation classes (register_all_fw_navmesh) in
// module fw, then fw.NavMeshAgent:move, which takes a script callback.
// Returns 1; registers nothing when the state has no global table.
int register_all_fw_navmesh_manual(lua_State* L);

namespace fw::luamanual {
// The names this file stores into the class table of luaType.
std::vector<std::string> navMeshHandWrittenNames(const char* luaType);
} // namespace fw::luamanual

// Module atl for scripts: the generated studio classes, registered once per
// state after module fw.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// The whole module, once per state after module fw. Registers nothing when
// "_G" is not a table; the stack ends as it began. Returns 1.
int register_atelier_module(lua_State* L);

namespace fw::luamanual {

// The method names the hand-written part stores into luaType's class table,
// in registration order.
std::vector<std::string> atelierHandWrittenNames(const char* luaType);

} // namespace fw::luamanual

// What module fwexp's fast tile map has beside its generated classes: the
// tile lookup that answers a tile's id and its flip bits as two results.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Adds getTileGIDAt to the class table of fwexp.TMXLayer when the class is
// registered; returns 0.
int register_all_fw_experimental_manual(lua_State* L);

namespace fw::luamanual {

// The functions register_all_fw_experimental_manual stores into luaType's
// class table, in order.
std::vector<std::string> experimentalHandWrittenNames(const char* luaType);

} // namespace fw::luamanual

// The layout loader's hand-written functions: createNode with a script
// function called for every object the loader makes, and createTimeline,
// whose timeline is a class of module atl.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Adds createNode and createTimeline to the class table of fw.ATLoader when it
// exists. The stack ends as it began; returns 0.
int register_all_fw_atloader_manual(lua_State* L);

namespace fw::luamanual {

// The method names the hand-written part stores into luaType's class table.
std::vector<std::string> atloaderHandWrittenNames(const char* luaType);

} // namespace fw::luamanual

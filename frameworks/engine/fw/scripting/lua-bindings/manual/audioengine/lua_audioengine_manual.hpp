// Module fwexp's audio classes for scripts: the generated fwexp.AudioProfile
// and fwexp.AudioEngine with what is written by hand beside them (the
// profile's three properties and AudioEngine:setFinishCallback).
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Registers both classes when the state's _G is a table; returns 1.
int register_audioengine_module(lua_State* L);

namespace fw::luamanual {

// The functions register_audioengine_module stores by hand into luaType's
// class table, in order.
std::vector<std::string> audioEngineHandWrittenNames(const char* luaType);

} // namespace fw::luamanual

// Small checks the Lua test fixtures share.
#pragma once

#include <string>

extern "C" {
#include "lua.h"
}

namespace fw::test {

bool endsWith(const std::string& text, const std::string& suffix);

// How many entries the registry table under `key` holds; the stack is left
// as it was.
int registryTableSize(lua_State* L, const char* key);

} // namespace fw::test

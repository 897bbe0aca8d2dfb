// Small checks the Lua test fixtures share.
#pragma once

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include "lua.h"
}

namespace fw::test {

bool endsWith(const std::string& text, const std::string& suffix);

// Whether an error text ends with the text, after the script position that
// luaL_error puts first.
::testing::AssertionResult errorEndsWith(const std::string& error, const std::string& text);

// How many entries the registry table under `key` holds; the stack is left
// as it was.
int registryTableSize(lua_State* L, const char* key);

} // namespace fw::test

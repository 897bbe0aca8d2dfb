// The hand-written methods of module "fw" that scripts reach through the class
// tables: handlers given as Lua functions, several results, several argument
// forms. register_core_manual_bindings stores them after the generated ones.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// One name stored into a class table: a function (a method, or the class's
// ".collector"), or, with a setter, a field whose getter is the function.
struct Entry {
    const char* name;
    lua_CFunction function;
    lua_CFunction setter = nullptr;
};

// One row of the registrar: every entry goes into the class table of luaType,
// in order, when that table exists.
struct ClassRow {
    const char* luaType;
    const Entry* entries;
    int count;
};

// Stores a row's functions into its class table (raw sets, so an existing name
// is overwritten) and its fields into the table's field getters and setters;
// a class without a table is skipped silently.
void extendClass(lua_State* L, const ClassRow& row);

// The method names register_core_manual_bindings stores into luaType's class
// table, in registration order; what it holds there replaces any generated
// method. Fields and the collector are not methods and are not listed.
std::vector<std::string> handWrittenNames(const char* luaType);
bool isHandWritten(const char* luaType, const char* name);

} // namespace fw::luamanual

int register_core_manual_bindings(lua_State* L);

// The `require` searcher that finds a module's file through the engine's file
// utilities: each package.path directory is tried for "<name>.luac" first and
// then "<name>.lua", and the chunk is loaded (and deciphered when signed) by
// the Lua engine's stack.
#pragma once

struct lua_State;

// Returns 1 with the loaded function, or the load error text, on top of the
// stack; 0 when no non-empty file was found.
int scriptPackageLoader(lua_State* L);

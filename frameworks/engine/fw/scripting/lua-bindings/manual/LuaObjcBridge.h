// The global table "LuaObjcBridge": scripts call class methods of the
// platform's classes by name with callStaticMethod(class, method, table),
// the table becoming the method's dictionary argument. Lua functions in the
// table are given lasting numeric identifiers that platform code can hold.
#pragma once

struct lua_State;

namespace fw {

// The identifier of the function at index (the same for the same function,
// from 1 on), with its retain count raised by one; the new count goes to
// *retainCount when given.
int retainBridgeFunction(lua_State* L, int index, int* retainCount = nullptr);

} // namespace fw

int register_luaobjcbridge(lua_State* L);

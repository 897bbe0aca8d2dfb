#include "scripting/lua-bindings/manual/network/lua_extensions.h"

#include "base/fwLog.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"

// The socket library's C openers, linked from its static archives; they use
// only the Lua API, which LuaJIT provides.
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

void preload_lua_extensions(lua_State* L)
{
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");

    // Compiled now; each chunk runs when a script first requires its name.
    for (unsigned long i = 0; i < fw::luasocket::kModuleCount; ++i) {
        const fw::luasocket::EmbeddedModule& module = fw::luasocket::kModules[i];
        if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module.source), module.size, module.chunkName) != 0) {
            fw::log("[LUA ERROR] the built-in module %s does not compile: %s", module.name, lua_tostring(L, -1));
            lua_pop(L, 1);
            continue;
        }
        lua_setfield(L, -2, module.name);
    }
    lua_pop(L, 2);
}

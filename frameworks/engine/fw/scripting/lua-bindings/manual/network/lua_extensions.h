// The socket library (TCP, UDP, MIME and the protocol modules written in Lua
// on top of them) for scripts, installed so that nothing of it is opened
// before a script requires it.
#pragma once

struct lua_State;

// Fills package.preload: the library's two C openers under "socket.core"
// and "mime.core", then its Lua modules ("ltn12", "mime", "socket.ftp",
// "socket.headers", "socket.http", "socket.mbox", "socket.smtp",
// "socket.tp", "socket.url", "socket") compiled from the sources built in.
void preload_lua_extensions(lua_State* L);

namespace fw::luasocket {

// One Lua module of the library, as the build embedded it.
struct EmbeddedModule {
    const char* name;      // the name scripts require
    const char* chunkName; // what tracebacks show
    const unsigned char* source;
    unsigned long size;
};

// The ten modules, in the order they are installed (generated at build time).
extern const EmbeddedModule kModules[];
extern const unsigned long kModuleCount;

} // namespace fw::luasocket

// register_network_module on a Lua state of its own: what it installs, that
// nothing of the socket library opens before a script requires it, that the
// library works once required, and that it never brings the plain Lua
// library into the process beside LuaJIT.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "2d/core/Director.h"
#include "scripting/lua-bindings/manual/network/lua_network_module.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace fw::test {
namespace {

// The first test expects a function under each name in package.preload and nothing in
// package.loaded; the last test requires each name and expects a table. A module added to the
// registration goes unchecked until its name is added here.
const char* const kPreloaded[] = {"socket.core", "mime.core",      "ltn12",       "mime",
                                  "socket.ftp",  "socket.headers", "socket.http", "socket.mbox",
                                  "socket.smtp", "socket.tp",      "socket.url",  "socket"};

class NetworkModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance();
        L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
    }
    void TearDown() override { lua_close(L); }

    // The first result of a chunk as text ("" for nil); the chunk must run.
    std::string result(const std::string& code)
    {
        // Runs with the stack empty, so the chunk's first result lands at index 1. A failed chunk
        // leaves only its error text there, which is then returned.
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        const char* text = lua_gettop(L) > 0 ? lua_tostring(L, 1) : nullptr;
        // Copied before the stack is cleared, because Lua owns the text and may free it
        // afterwards.
        std::string out = text ? text : "";
        lua_settop(L, 0);
        return out;
    }

    lua_State* L = nullptr;
};

TEST_F(NetworkModuleTest, ThePreloadTableHoldsEveryModuleAndNothingIsOpenedBeforeRequire)
{
    // The 1 is no count of pushed values: the stack stays empty.
    EXPECT_EQ(register_network_module(L), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    for (const char* name : kPreloaded) {
        EXPECT_EQ(result(std::string("return type(package.preload['") + name + "'])"), "function") << name;
        EXPECT_EQ(result(std::string("return type(package.loaded['") + name + "'])"), "nil") << name;
    }
    EXPECT_EQ(result("return type(fw.WebSocket.create) .. type(fw.XMLHttpRequest.new)"), "functionfunction");
}

TEST_F(NetworkModuleTest, AStateWhoseGlobalGIsNotATableGetsNothing)
{
    // Overwrites only the field named _G. The globals table itself remains, so later chunks still
    // find package, and getfenv(0) still reaches the real globals.
    result("_G = 42");
    EXPECT_EQ(register_network_module(L), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(result("return type(package.preload['socket.core'])"), "nil");
    EXPECT_EQ(result("return type(rawget(getfenv(0), 'fw'))"), "nil");
}

TEST_F(NetworkModuleTest, TheRequiredLibraryWorksOverLoopbackWithoutThePlainLuaLibrary)
{
    register_network_module(L);
    // Port 0 lets the system pick a free port, which getsockname reports. One thread can play both
    // ends because the listening socket queues the connection until accept takes it, and '*l'
    // strips the line feed.
    const std::string line = result(R"(
local socket = require('socket')
assert(package.loaded['socket.core'], 'socket requires its core')
local server = assert(socket.bind('127.0.0.1', 0))
local _, port = server:getsockname()
local client = assert(socket.connect('127.0.0.1', port))
local peer = assert(server:accept())
assert(client:send('ping over loopback\n'))
local line = peer:receive('*l')
client:close() peer:close() server:close()
return line)");
    EXPECT_EQ(line, "ping over loopback");
    EXPECT_EQ(result("return require('mime').b64('hi!')"), "aGkh");
    EXPECT_EQ(result("return require('socket.url').parse('http://example.test:8080/a?b').port"), "8080");
    for (const char* name : kPreloaded) {
        EXPECT_EQ(result(std::string("return type(require('") + name + "'))"), "table") << name;
    }

    std::ifstream maps("/proc/self/maps");
    std::stringstream mapped;
    mapped << maps.rdbuf();
    // Also shows that the map was read: on an empty text the next check would pass without testing
    // anything.
    EXPECT_NE(mapped.str().find("libluajit"), std::string::npos);
    EXPECT_EQ(mapped.str().find("liblua5.1"), std::string::npos) << "a second Lua runtime is mapped";
}

} // namespace
} // namespace fw::test

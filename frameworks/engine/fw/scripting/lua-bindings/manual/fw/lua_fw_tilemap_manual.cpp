/*
 * Gives scripts a tile layer's cell lookup and its bulk tile assignment. The lookup returns two
 * numbers, the gid and the flags, while the assignment copies a Lua array into a native buffer and
 * passes that to the layer with its length. Both check the object and the argument count before
 * they read any argument.
 */
#include "scripting/lua-bindings/manual/fw/lua_fw_tilemap_manual.hpp"

#include <cstdint>
#include <cstdlib>

#include "2d/TMXLayer.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

int lua_fw_TMXLayer_getTileGIDAt(lua_State* L)
{
    constexpr const char* binding = "lua_fw_TMXLayer_getTileGIDAt";
    auto layer = fw::luabind::self<TMXLayer>(L, "fw.TMXLayer", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        return fw::luabind::wrongCount(L, "fw.TMXLayer:getTileGIDAt", argc, 1, fw::luabind::kMemberEnd);
    }
    Vec2 cell;
    if (!luaval_to_vec2(L, 2, &cell, binding)) {
        return fw::luabind::invalidArguments(L, binding);
    }
    // The second argument only asks for the flags; its value is not read.
    TMXTileFlags flags = static_cast<TMXTileFlags>(0);
    // With one argument the layer gets a null pointer, so flags keeps its initial 0 and the script
    // still receives two results, the second being 0.
    const uint32_t gid = layer->getTileGIDAt(cell, argc == 2 ? &flags : nullptr);
    tolua_pushnumber(L, static_cast<lua_Number>(gid));
    tolua_pushnumber(L, static_cast<lua_Number>(static_cast<uint32_t>(flags)));
    return 2;
}

int lua_fw_TMXLayer_setTiles(lua_State* L)
{
    constexpr const char* binding = "lua_fw_TMXLayer_setTiles";
    auto layer = fw::luabind::self<TMXLayer>(L, "fw.TMXLayer", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return fw::luabind::wrongCount(L, "fw.TMXLayer:setTiles", argc, 1, fw::luabind::kMemberEnd);
    }
    if (!lua_istable(L, 2)) {
        return fw::luabind::invalidArguments(L, binding);
    }
    const size_t length = lua_objlen(L, 2);
    // An empty table, or one with only named keys, has length 0 and raises an error before
    // anything is allocated.
    if (length == 0) {
        return luaL_error(L, "Table's len equal 0");
    }
    // The buffer is handed to the layer below and is not freed here.
    auto* tiles = static_cast<uint32_t*>(std::malloc(length * sizeof(uint32_t)));
    if (!tiles) {
        return luaL_error(L, "Allocate uint32_t array in the lua_fw_TMXLayer_setTiles failed!");
    }
    for (size_t i = 0; i < length; ++i) {
        // Lua arrays start at 1, so tiles[0] comes from entry 1 and a table of length 3 is read at
        // 1, 2 and 3.
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        unsigned int gid = 0;
        // The result is not tested, so a bad entry does not end the loop; gid starts again at 0
        // each round, so the previous entry's value cannot carry over.
        luaval_to_uint32(L, -1, &gid, binding);
        tiles[i] = gid;
        lua_pop(L, 1);
    }
    // The layer reads no cell past the array's length, whatever its size says.
    layer->setTiles(tiles, static_cast<int64_t>(length));
    // Cutting the stack back to index 1 leaves the layer itself as the result, so a script can
    // chain calls.
    lua_settop(L, 1);
    return 1;
}

} // namespace fw::luamanual

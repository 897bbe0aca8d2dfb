// The hand-written functions of the tile maps: fw.TMXLayer's getTileGIDAt,
// which answers the tile id and its flip bits as two results, and setTiles,
// which hands the layer a new array of tile ids from a table; fw.TMXTiledMap's
// getPropertiesForGID, which answers a tile's properties as a value.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

int lua_fw_TMXLayer_getTileGIDAt(lua_State* L)
{
    constexpr const char* binding = "lua_fw_TMXLayer_getTileGIDAt";
    auto layer = fw::luabind::self<TMXLayer>(L, "fw.TMXLayer", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        return fw::luabind::wrongCount(L, "fw.TMXLayer:getTileGIDAt", argc, 1, fw::luabind::kMemberEnd);
    }
    Vec2 cell;
    int unused = 0;
    // A cell outside the layer is refused like the generated tile functions do.
    if (!luaval_to_vec2(L, 2, &cell, binding) || (argc == 2 && !luaval_to_int32(L, 3, &unused, binding)) ||
        !layer->hasCell(cell)) {
        return fw::luabind::invalidArguments(L, binding);
    }
    // The second argument (a number) only asks for the flags; its value is
    // not read.
    TMXTileFlags flags = static_cast<TMXTileFlags>(0);
    const uint32_t gid = layer->getTileGIDAt(cell, argc == 2 ? &flags : nullptr);
    tolua_pushnumber(L, static_cast<lua_Number>(gid));
    // As a signed word: a tile flipped horizontally has the top bit set and
    // reads as a negative number.
    tolua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(static_cast<uint32_t>(flags))));
    return 2;
}

int lua_fw_TMXLayer_setTiles(lua_State* L)
{
    constexpr const char* binding = "lua_fw_TMXLayer_setTiles";
    auto layer = fw::luabind::self<TMXLayer>(L, "fw.TMXLayer", binding);
    fw::luabind::requireCount(L, "fw.TMXLayer:setTiles", 1, fw::luabind::kMemberEnd);
    if (!lua_istable(L, 2)) {
        return fw::luabind::invalidArguments(L, binding);
    }
    const size_t length = lua_objlen(L, 2);
    if (length == 0) {
        return luaL_error(L, "Table's len equal 0");
    }
    // One id per cell: a shorter array would leave cells without a tile id,
    // a longer one ids without a cell.
    const Size layerSize = layer->getLayerSize();
    const double cells =
        std::trunc(static_cast<double>(layerSize.width)) * std::trunc(static_cast<double>(layerSize.height));
    if (!(static_cast<double>(length) == cells)) {
        return luaL_error(L, "fw.TMXLayer:setTiles needs one tile id per cell of the layer (%.0f), got %d", cells,
                          static_cast<int>(length));
    }
    auto* tiles = static_cast<uint32_t*>(std::malloc(length * sizeof(uint32_t)));
    if (!tiles) {
        return luaL_error(L, "Allocate uint32_t array in the lua_fw_TMXLayer_setTiles failed!");
    }
    for (size_t i = 0; i < length; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        unsigned int gid = 0;
        luaval_to_uint32(L, -1, &gid, binding);
        tiles[i] = gid;
        lua_pop(L, 1);
    }
    // The layer frees the array it held before.
    layer->setTiles(tiles, static_cast<int64_t>(length));
    lua_settop(L, 1);
    return 1;
}

int lua_fw_TMXTiledMap_getPropertiesForGID(lua_State* L)
{
    constexpr const char* binding = "lua_fw_TMXTiledMap_getPropertiesForGID";
    auto map = fw::luabind::self<TMXTiledMap>(L, "fw.TMXTiledMap", binding);
    fw::luabind::requireCount(L, "fw.TMXTiledMap:getPropertiesForGID", 1, fw::luabind::kMemberEnd);
    int gid = 0;
    if (!luaval_to_int32(L, 2, &gid, binding)) {
        return 0;
    }
    fwvalue_to_luaval(L, map->getPropertiesForGID(gid));
    return 1;
}

} // namespace

TableRows tileMapsRows()
{
    static const Entry kTMXTiledMap[] = {{"getPropertiesForGID", lua_fw_TMXTiledMap_getPropertiesForGID}};
    static const Entry kTMXLayer[] = {
        {"getTileGIDAt", lua_fw_TMXLayer_getTileGIDAt},
        {"setTiles", lua_fw_TMXLayer_setTiles},
    };
    static const ClassRow kRows[] = {
        classRow("fw.TMXTiledMap", kTMXTiledMap),
        classRow("fw.TMXLayer", kTMXLayer),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual

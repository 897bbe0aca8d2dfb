// The hand-written functions of the tile maps: fw.TMXLayer's getTileGIDAt,
// which answers the tile id and its flip bits as two results, and setTiles,
// which hands the layer a new array of tile ids from a table; fw.TMXTiledMap's
// getPropertiesForGID, which answers a tile's properties as a value.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Stored into the class table by register_core_manual_bindings.
int lua_fw_TMXLayer_getTileGIDAt(lua_State* L);
int lua_fw_TMXLayer_setTiles(lua_State* L);
int lua_fw_TMXTiledMap_getPropertiesForGID(lua_State* L);

} // namespace fw::luamanual

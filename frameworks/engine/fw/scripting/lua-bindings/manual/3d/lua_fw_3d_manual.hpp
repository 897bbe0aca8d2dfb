// The 3D classes of module fw, which the application registers with its
// engine modules once module fw exists.
#pragma once

#include <string>
#include <vector>

#include "3d/Terrain.h"

struct lua_State;

namespace fw {
class Bundle3D;
class Sprite3DCache;
} // namespace fw

// Registers the generated 3D classes (register_all_fw_3d) in module fw, then
// adds the hand-written functions of fw.Sprite3D, fw.Terrain and fw.Bundle3D
// and the value types fw.AABB, fw.OBB and fw.Ray. Returns 1; registers
// nothing when the state has no global table.
int register_all_fw_3d_manual(lua_State* L);

// The terrain parameter table at lo into the record: each absent key at its
// default, detail maps past the fourth ignored. False only without a state
// or a record.
bool luaval_to_terraindata(lua_State* L, int lo, fw::Terrain::TerrainData* outValue);

namespace fw::luamanual {

// A bundle that scripts own until they pass it to destroyScriptBundle.
Bundle3D* createScriptBundle();
// Frees a bundle of createScriptBundle, once; any other value (a bundle a
// user data owns, one already freed, nil) is left alone, so the collector of
// a bundle made by new never meets a freed one.
void destroyScriptBundle(Bundle3D* bundle);

// The functions register_all_fw_3d_manual adds to the class of that Lua
// type, by name.
std::vector<std::string> threeDHandWrittenNames(const char* luaType);

// Whether a script's cache value still names a live cache: one Lua owns (made
// by new, freed only when collected) or the shared one as it is now. A value
// of the shared cache outlives a destroyInstance.
bool isLiveScriptCache(lua_State* L, Sprite3DCache* cache);

// Terrain textures for scripts, which expect an answer.
bool initTerrainTextures(Terrain* terrain);

} // namespace fw::luamanual

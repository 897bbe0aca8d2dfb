// The 3D classes of module fw, which the application registers with its
// engine modules once module fw exists.
#pragma once

struct lua_State;

namespace fw {
class Bundle3D;
class Terrain;
} // namespace fw

// Registers the generated 3D classes (register_all_fw_3d) in module fw.
// Returns 1; registers nothing when the state has no global table.
int register_all_fw_3d_manual(lua_State* L);

namespace fw::luamanual {

// A bundle that scripts own until they pass it to destroyScriptBundle.
Bundle3D* createScriptBundle();
// Frees a bundle of createScriptBundle, once; any other value (a bundle a
// user data owns, one already freed, nil) is left alone, so the collector of
// a bundle made by new never meets a freed one.
void destroyScriptBundle(Bundle3D* bundle);

// Terrain textures for scripts, which expect an answer.
bool initTerrainTextures(Terrain* terrain);

} // namespace fw::luamanual

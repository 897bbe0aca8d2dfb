#include "scripting/lua-bindings/manual/3d/lua_fw_3d_manual.hpp"

#include <unordered_set>

#include "3d/Bundle3D.h"
#include "3d/Terrain.h"
#include "scripting/lua-bindings/auto/fw/3d/lua_fw_3d_auto.hpp"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

namespace {

// The bundles that createScriptBundle handed out and nobody freed yet.
std::unordered_set<Bundle3D*>& scriptBundles()
{
    static std::unordered_set<Bundle3D*> bundles;
    return bundles;
}

} // namespace

Bundle3D* createScriptBundle()
{
    Bundle3D* bundle = Bundle3D::createBundle();
    scriptBundles().insert(bundle);
    return bundle;
}

void destroyScriptBundle(Bundle3D* bundle)
{
    if (bundle && scriptBundles().erase(bundle) > 0) {
        Bundle3D::destroyBundle(bundle);
    }
}

bool initTerrainTextures(Terrain* terrain)
{
    terrain->initTextures();
    return true;
}

} // namespace fw::luamanual

int register_all_fw_3d_manual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_fw_3d(L);
    }
    lua_pop(L, 1);
    return 1;
}

// The hand-written method of fw.Camera (auto/data/camera.txt): unproject,
// whose three-argument form answers through its out-parameter and ends
// quietly on a failed conversion.
#include "scripting/lua-bindings/manual/fw/camera_manual.hpp"

#include "2d/Camera.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

int lua_fw_Camera_unproject(lua_State* L)
{
    auto camera = luabind::self<Camera>(L, "fw.Camera", "lua_fw_Camera_unproject");
    const int argc = lua_gettop(L) - 1;
    if (argc == 3) {
        Size viewport;
        Vec3 source;
        Vec3 destination;
        if (!luaval_to_size(L, 2, &viewport, "lua_fw_Camera_unproject") ||
            !luaval_to_vec3(L, 3, &source, "lua_fw_Camera_unproject") ||
            !luaval_to_vec3(L, 4, &destination, "lua_fw_Camera_unproject")) {
            return 0;
        }
        camera->unproject(viewport, &source, &destination);
        vec3_to_luaval(L, destination);
        return 1;
    }
    if (argc == 1) {
        Vec3 source;
        if (!luaval_to_vec3(L, 2, &source, "lua_fw_Camera_unproject")) {
            // The name the scripts have always seen for this failure.
            return luabind::invalidArguments(L, "lua_fw_Camera_project");
        }
        vec3_to_luaval(L, camera->unproject(source));
        return 1;
    }
    return luabind::wrongCount(L, "fw.Camera:unproject", argc, 3, luabind::kMemberEnd);
}

} // namespace

TableRows cameraRows()
{
    return oneMethodRows<lua_fw_Camera_unproject>("fw.Camera", "unproject");
}

} // namespace fw::luamanual

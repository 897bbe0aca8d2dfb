// The hand-written methods of the camera actions
// (auto/data/camera_actions.txt): the reverse, pushed as a camera action (its
// own class has no Lua type), and the orbit camera's spherical coordinates as
// three results.
#include "2d/actions/ActionCamera.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_action_support.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::luamanual {

namespace {

using luabind::self;

int lua_fw_ActionCamera_reverse(lua_State* L)
{
    return reverseAs<ActionCamera>(L, "fw.ActionCamera", "lua_fw_ActionCamera_reverse", "fw.ActionCamera:reverse");
}

int lua_fw_OrbitCamera_sphericalRadius(lua_State* L)
{
    OrbitCamera* camera = self<OrbitCamera>(L, "fw.OrbitCamera", "lua_fw_OrbitCamera_sphericalRadius").get();
    luabind::requireCount(L, "fw.OrbitCamera:sphericalRadius", 3, luabind::kMemberEnd);
    // The arguments only seed the out-parameters; the call overwrites all three.
    float radius = static_cast<float>(tolua_tonumber(L, 2, 0));
    float zenith = static_cast<float>(tolua_tonumber(L, 3, 0));
    float azimuth = static_cast<float>(tolua_tonumber(L, 4, 0));
    camera->sphericalRadius(&radius, &zenith, &azimuth);
    lua_pushnumber(L, radius);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

} // namespace

TableRows cameraActionsRows()
{
    static const Entry kActionCamera[] = {{"reverse", lua_fw_ActionCamera_reverse}};
    static const Entry kOrbitCamera[] = {{"sphericalRadius", lua_fw_OrbitCamera_sphericalRadius}};
    static const ClassRow kRows[] = {
        classRow("fw.ActionCamera", kActionCamera),
        classRow("fw.OrbitCamera", kOrbitCamera),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual

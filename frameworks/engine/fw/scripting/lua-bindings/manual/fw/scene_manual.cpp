// The hand-written method of fw.Scene (auto/data/scene.txt): the 3D physics
// debug camera's setter, which returns no value.
#include "2d/Camera.h"
#include "2d/Scene.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace {

using fw::Scene;
using fw::luabind::self;

// The camera is type-tested like the other setters' arguments: a value of
// another type would be used as a camera.
int lua_fw_Scene_setPhysics3DDebugCamera(lua_State* L)
{
    auto scene = self<Scene>(L, "fw.Scene", "lua_fw_Scene_setPhysics3DDebugCamera");
    fw::luabind::requireCount(L, "fw.Scene:setPhysics3DDebugCamera", 1, fw::luabind::kMemberEnd);
    fw::Camera* camera = nullptr;
    if (!luaval_to_object<fw::Camera>(L, 2, "fw.Camera", &camera, "lua_fw_Scene_setPhysics3DDebugCamera")) {
        return fw::luabind::invalidArguments(L, "lua_fw_Scene_setPhysics3DDebugCamera");
    }
    scene->setPhysics3DDebugCamera(camera);
    return 0;
}

} // namespace

namespace fw::luamanual {

TableRows sceneRows()
{
    static const Entry kScene[] = {
        {"setPhysics3DDebugCamera", lua_fw_Scene_setPhysics3DDebugCamera},
    };
    static const ClassRow kRows[] = {classRow("fw.Scene", kScene)};
    return tableRows(kRows);
}

} // namespace fw::luamanual

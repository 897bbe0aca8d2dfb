#include "LuaModules.h"

#include "scripting/lua-bindings/manual/audioengine/lua_audioengine_manual.hpp"
#include "scripting/lua-bindings/manual/network/lua_network_module.h"

namespace {

// Registrations whose modules are not part of this build yet. Each one holds
// its place in the launch order below and registers nothing; when a module
// is added, its real registration replaces the entry here and the call below
// stays where it is.
namespace notyet {
// The engine's extension modules.
int register_resonance_module(lua_State*) { return 0; }
int register_scenebuilder_module(lua_State*) { return 0; }
int register_atelier_module(lua_State*) { return 0; }
int register_ui_module(lua_State*) { return 0; }
int register_extension_module(lua_State*) { return 0; }
int register_sinew_module(lua_State*) { return 0; }
int register_all_fw_3d_manual(lua_State*) { return 0; }
int register_all_fw_physics3d_manual(lua_State*) { return 0; }
int register_all_fw_navmesh_manual(lua_State*) { return 0; }

// The studio's modules.
int register_all_zq_actions(lua_State*) { return 0; }
int register_zq_bezier_action(lua_State*) { return 0; }
int register_all_fw_zq_sinew(lua_State*) { return 0; }
int register_all_fw_zq_gcloud_voice_manual(lua_State*) { return 0; }
// The platform bridge's first use: its singleton is made by this item.
void setPlatformConfigItems(const char*) {}
int lua_register_CommunicationDataEncodeClass(lua_State*) { return 0; }
int register_md5_module(lua_State*) { return 0; }
int register_all_IPlatform(lua_State*) { return 0; }
int register_IPlatform_manual(lua_State*) { return 0; }
int register_all_ZQHandlerHelper(lua_State*) { return 0; }
int register_all_BattleLogicCalc(lua_State*) { return 0; }
int register_cjson_module(lua_State*) { return 0; }
int register_all_SocketManager(lua_State*) { return 0; }
int register_all_SocketListener(lua_State*) { return 0; }
} // namespace notyet

} // namespace

int lua_module_register(lua_State* L)
{
    notyet::register_resonance_module(L);
    register_network_module(L);
    notyet::register_scenebuilder_module(L);
    notyet::register_atelier_module(L);
    notyet::register_ui_module(L);
    notyet::register_extension_module(L);
    // The sinew module also registers the studio's sinew additions, so those
    // run twice: once here and once in their own place below.
    notyet::register_sinew_module(L);
    notyet::register_all_fw_3d_manual(L);
    register_audioengine_module(L);
    notyet::register_all_fw_physics3d_manual(L);
    notyet::register_all_fw_navmesh_manual(L);
    return 1;
}

void registerGameLuaModules(lua_State* L)
{
    lua_module_register(L);
    notyet::register_all_zq_actions(L);
    notyet::register_zq_bezier_action(L);
    notyet::register_all_fw_zq_sinew(L);
    notyet::register_all_fw_zq_gcloud_voice_manual(L);
    notyet::setPlatformConfigItems("IsSupportVoice=1");
    notyet::lua_register_CommunicationDataEncodeClass(L);
    notyet::register_md5_module(L);
    notyet::register_all_IPlatform(L);
    notyet::register_IPlatform_manual(L);
    notyet::register_all_ZQHandlerHelper(L);
    notyet::register_all_BattleLogicCalc(L);
    notyet::register_cjson_module(L);
    notyet::register_all_SocketManager(L);
    notyet::register_all_SocketListener(L);
}

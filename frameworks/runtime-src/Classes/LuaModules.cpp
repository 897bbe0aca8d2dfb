#include "LuaModules.h"

#include <utility>

#include "base/fwLog.h"
#include "battle/lua_BattleLogicCalc.h"
#include "encode/lua_CommunicationDataEncodeClass.h"
#include "lua_SocketManager.h"
#include "lua_ZQHandlerHelper.h"
#include "platform/IPlatform.h"
#include "platform/lua_IPlatform_manual.h"
#include "scripting/lua-bindings/manual/3d/lua_fw_3d_manual.hpp"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"
#include "scripting/lua-bindings/manual/audioengine/lua_audioengine_manual.hpp"
#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"
#include "scripting/lua-bindings/manual/navmesh/lua_fw_navmesh_manual.hpp"
#include "scripting/lua-bindings/manual/network/lua_network_module.h"
#include "scripting/lua-bindings/manual/physics3d/lua_fw_physics3d_manual.hpp"
#include "scripting/lua-bindings/manual/resonance/lua_resonance_manual.hpp"
#include "scripting/lua-bindings/manual/scenebuilder/lua_fw_scenebuilder_manual.hpp"
#include "scripting/lua-bindings/manual/sinew/lua_fw_sinew_manual.hpp"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"
#include "sinew/lua_SkeletonExtend.h"
#include "voice/lua_GCloudVoice_manual.h"
#include "zqextension/lua_zqextension.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"

// The openers of Debian's Lua JSON and MD5 libraries, which are built for
// the Lua 5.1 interface and linked with LuaJIT, never with another Lua; their
// headers sit beside another Lua's, so only the openers are declared here.
int luaopen_cjson(lua_State* L);
int luaopen_md5_core(lua_State* L);
}

namespace {

std::function<void(const char*)> s_observer;

void note(const char* name)
{
    if (s_observer) {
        s_observer(name);
    }
}

// The studio's sinew additions, named to the observer wherever they run: the
// sinew module runs them after its own classes.
int notedStudioSinew(lua_State* L)
{
    note("register_all_fw_zq_sinew");
    return register_all_fw_zq_sinew(L);
}

// Runs one registration and names it to the observer first.
template <typename Registration>
void run(const char* name, Registration registration, lua_State* L)
{
    note(name);
    registration(L);
}

// Opens a library through its opener in a protected call and stores the
// table it returns as a global.
int openAsGlobal(lua_State* L, lua_CFunction opener, const char* global)
{
    const int top = lua_gettop(L);
    lua_pushcfunction(L, opener);
    if (lua_pcall(L, 0, 1, 0) != 0) {
        fw::log("The Lua library %s could not be opened: %s", global, lua_tostring(L, -1));
        lua_settop(L, top);
        return 0;
    }
    lua_setglobal(L, global);
    lua_settop(L, top);
    return 1;
}

} // namespace

int register_md5_module(lua_State* L)
{
    return openAsGlobal(L, luaopen_md5_core, "md5Core");
}

int register_cjson_module(lua_State* L)
{
    return openAsGlobal(L, luaopen_cjson, "cjson");
}

void setLuaRegistrationObserver(std::function<void(const char* name)> observer)
{
    s_observer = std::move(observer);
}

int lua_module_register(lua_State* L)
{
    run("register_resonance_module", register_resonance_module, L);
    run("register_network_module", register_network_module, L);
    run("register_scenebuilder_module", register_scenebuilder_module, L);
    run("register_atelier_module", register_atelier_module, L);
    run("register_ui_module", register_ui_module, L);
    run("register_extension_module", register_extension_module, L);
    // The sinew module also registers the studio's sinew additions, so those
    // run twice: once here and once in their own place below.
    setSinewStudioRegistration(notedStudioSinew);
    run("register_sinew_module", register_sinew_module, L);
    run("register_all_fw_3d_manual", register_all_fw_3d_manual, L);
    run("register_audioengine_module", register_audioengine_module, L);
    run("register_all_fw_physics3d_manual", register_all_fw_physics3d_manual, L);
    run("register_all_fw_navmesh_manual", register_all_fw_navmesh_manual, L);
    return 1;
}

void registerGameLuaModules(lua_State* L)
{
    run("lua_module_register", lua_module_register, L);
    run("register_all_zq_actions", register_all_zq_actions, L);
    run("register_zq_bezier_action", register_zq_bezier_action, L);
    notedStudioSinew(L);
    run("register_all_fw_zq_gcloud_voice_manual", register_all_fw_zq_gcloud_voice_manual, L);
    // Not a module: the first use of the platform bridge, which makes it.
    note("IsSupportVoice=1");
    IPlatform::getInstance()->setConfigItems("IsSupportVoice=1");
    run("lua_register_CommunicationDataEncodeClass", lua_register_CommunicationDataEncodeClass, L);
    run("md5Core", register_md5_module, L);
    run("register_all_IPlatform", register_all_IPlatform, L);
    run("register_IPlatform_manual", register_IPlatform_manual, L);
    run("register_all_ZQHandlerHelper", register_all_ZQHandlerHelper, L);
    run("register_all_BattleLogicCalc", register_all_BattleLogicCalc, L);
    run("cjson", register_cjson_module, L);
    run("register_all_SocketManager", register_all_SocketManager, L);
    run("register_all_SocketListener", register_all_SocketListener, L);
}

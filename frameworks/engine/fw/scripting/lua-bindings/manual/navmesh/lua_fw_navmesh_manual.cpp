#include "scripting/lua-bindings/manual/navmesh/lua_fw_navmesh_manual.hpp"

#include "base/fwLog.h"
#include "navmesh/NavMeshAgent.h"
#include "scripting/lua-bindings/auto/fw/navmesh/lua_fw_navmesh_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using fw::NavMeshAgent;

// The state a callback made in L should call back on: the script engine's
// main state when L is one of its threads (a coroutine may be gone by the
// time the agent calls), else L itself.
lua_State* callbackStateFor(lua_State* L)
{
    fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
    fw::LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    lua_State* main = stack ? stack->getLuaState() : nullptr;
    if (main && lua_topointer(main, LUA_REGISTRYINDEX) == lua_topointer(L, LUA_REGISTRYINDEX)) {
        return main;
    }
    return L;
}

// Calls the script function held under handler with the agent and the time
// since its move request, protected, under the scripts' traceback. The stack
// is put back as it was: the update that runs this may be a binding's call
// whose values must stay.
void callMoveHandler(lua_State* L, int handler, NavMeshAgent* agent, float totalTime)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "__G__TRACKBACK__");
    const int traceback = lua_isfunction(L, -1) ? top + 1 : 0;
    if (!traceback) {
        lua_pop(L, 1);
    }
    toluafix_push_function_by_refid(L, handler);
    if (!lua_isfunction(L, -1)) {
        fw::log("fw.NavMeshAgent:move: the callback (handler %d) is not a function", handler);
        lua_settop(L, top);
        return;
    }
    object_to_luaval<NavMeshAgent>(L, "fw.NavMeshAgent", agent);
    lua_pushnumber(L, static_cast<lua_Number>(totalTime));
    if (lua_pcall(L, 2, 0, traceback) != 0) {
        const char* message = lua_tostring(L, -1);
        fw::log("fw.NavMeshAgent:move: the callback failed: %s", message ? message : "(no message)");
    }
    lua_settop(L, top);
}

int lua_fw_navmesh_NavMeshAgent_move(lua_State* L)
{
    const char* const binding = "lua_fw_navmesh_NavMeshAgent_move";
    NavMeshAgent* agent = fw::luabind::self<NavMeshAgent>(L, "fw.NavMeshAgent", binding).get();
    const int argc = lua_gettop(L) - 1;
    if (argc == 2) {
        fw::Vec3 destination;
        // Both are taken before either is looked at: a destination that does
        // not convert still leaves the function referenced.
        const bool ok = luaval_to_vec3(L, 2, &destination, "fw.NavMeshAgent:move");
        const int handler = toluafix_ref_function(L, 3, 0);
        if (!ok) {
            return fw::luabind::invalidArguments(L, binding);
        }
        lua_State* state = callbackStateFor(L);
        agent->move(destination, [state, handler](NavMeshAgent* moving, float totalTime) {
            callMoveHandler(state, handler, moving, totalTime);
        });
        fw::ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<fw::Ref*>(agent), handler);
        lua_settop(L, 1);
        return 1;
    }
    if (argc == 1) {
        fw::Vec3 destination;
        if (!luaval_to_vec3(L, 2, &destination, "fw.NavMeshAgent:move")) {
            return fw::luabind::invalidArguments(L, binding);
        }
        agent->move(destination, nullptr);
        lua_settop(L, 1);
        return 1;
    }
    return fw::luabind::wrongCount(L, "fw.NavMeshAgent:move", argc, 1, fw::luabind::kMemberEnd);
}

const fw::luamanual::Entry kNavMeshAgentEntries[] = {{"move", lua_fw_navmesh_NavMeshAgent_move}};
const fw::luamanual::ClassRow kNavMeshRows[] = {fw::luamanual::classRow("fw.NavMeshAgent", kNavMeshAgentEntries)};

} // namespace

int register_all_fw_navmesh_manual(lua_State* L)
{
    return fw::luabind::registerModule(L, {register_all_fw_navmesh, fw::luamanual::extendWith<kNavMeshRows>});
}

namespace fw::luamanual {

std::vector<std::string> navMeshHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kNavMeshRows);
}

} // namespace fw::luamanual

// Lua types for the module's armature and timeline classes, declared bare
// (a class table, a base and the type names) when the module's own
// registration has not made them, so the hand-written functions that join
// those classes have a table to join.
#pragma once

#include <string>
#include <typeinfo>

#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/ActionTimeline/EventFrame.h"
#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/Bone.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"
#include "tolua++.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw::test {

inline void declareStudioClass(lua_State* L, const char* name, const char* base, const char* runtimeName)
{
    const std::string luaType = std::string("atl.") + name;
    luaL_getmetatable(L, luaType.c_str());
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (known) {
        return;
    }
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "atl", 0);
    tolua_beginmodule(L, "atl");
    luabind::registerClassNamed(L, name, luaType.c_str(), base, runtimeName, nullptr, nullptr, 0);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

// Declares what is missing, then adds the hand-written functions again.
inline void declareStudioStandIns(lua_State* L)
{
    const int top = lua_gettop(L);
    declareStudioClass(L, "Armature", "fw.Node", typeid(atelier::Armature).name());
    declareStudioClass(L, "Bone", "fw.Node", typeid(atelier::Bone).name());
    declareStudioClass(L, "ArmatureAnimation", "atl.ProcessBase", typeid(atelier::ArmatureAnimation).name());
    declareStudioClass(L, "ArmatureDataManager", "fw.Ref", typeid(atelier::ArmatureDataManager).name());
    declareStudioClass(L, "Frame", "fw.Ref", typeid(atelier::timeline::Frame).name());
    declareStudioClass(L, "EventFrame", "atl.Frame", typeid(atelier::timeline::EventFrame).name());
    declareStudioClass(L, "ActionTimeline", "fw.Action", typeid(atelier::timeline::ActionTimeline).name());
    declareStudioClass(L, "ActionTimelineCache", "", typeid(atelier::timeline::ActionTimelineCache).name());
    register_all_fw_atelier_manual(L);
    lua_settop(L, top);
}

} // namespace fw::test

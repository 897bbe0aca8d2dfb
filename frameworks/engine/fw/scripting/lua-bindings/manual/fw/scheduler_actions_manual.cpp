// The hand-written methods of fw.Scheduler (auto/data/scheduler_actions.txt):
// script timers, which take a Lua function and name their entry by number.
#include "base/Scheduler.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::luamanual {

namespace {

using luabind::self;

// A number argument as an unsigned 32-bit value; false for one outside that
// range (no entry can have such an identifier).
bool entryIdAt(lua_State* L, int index, unsigned int* out)
{
    const double value = tolua_tonumber(L, index, 0);
    if (!(value >= 0.0 && value <= 4294967295.0)) {
        return false;
    }
    *out = static_cast<unsigned int>(value);
    return true;
}

int lua_fw_Scheduler_scheduleScriptFunc(lua_State* L)
{
    Scheduler* scheduler = self<Scheduler>(L, "fw.Scheduler", "lua_fw_Scheduler_scheduleScriptFunc").get();
    luabind::requireCount(L, "fw.Scheduler:scheduleScriptFunc", 3, luabind::kLineEnd);
    const float interval = static_cast<float>(tolua_tonumber(L, 3, 0));
    const bool paused = tolua_toboolean(L, 4, 0) != 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    lua_pushnumber(L, scheduler->scheduleScriptFunc(handler, interval, paused));
    return 1;
}

int lua_fw_Scheduler_unscheduleScriptEntry(lua_State* L)
{
    Scheduler* scheduler = self<Scheduler>(L, "fw.Scheduler", "lua_fw_Scheduler_unscheduleScriptEntry").get();
    luabind::requireCount(L, "fw.Scheduler:unscheduleScriptEntry", 1, luabind::kLineEnd);
    unsigned int entryId = 0;
    if (entryIdAt(L, 2, &entryId)) {
        scheduler->unscheduleScriptEntry(entryId);
    }
    return 0;
}

} // namespace

TableRows schedulerActionsRows()
{
    static const Entry kScheduler[] = {
        {"scheduleScriptFunc", lua_fw_Scheduler_scheduleScriptFunc},
        {"unscheduleScriptEntry", lua_fw_Scheduler_unscheduleScriptEntry},
    };
    static const ClassRow kRows[] = {classRow("fw.Scheduler", kScheduler)};
    return tableRows(kRows);
}

} // namespace fw::luamanual

// The hand-written creators of fw.Sequence and fw.Spawn
// (auto/data/interval_actions.txt): one array of actions, or the actions
// themselves as separate arguments.
#include "2d/actions/ActionInterval.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_arguments.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

// Sequences and spawns: one array of actions, or the actions themselves.
template <class T>
int createFromActions(lua_State* L, const char* display, const char* binding, const char* luaType)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 1) {
        return luabind::wrongCount(L, display, argc, 1, luabind::kLineEnd);
    }
    T* action = nullptr;
    if (argc == 1 && lua_istable(L, 2) && !luaconv::userPointer(L, 2)) {
        Vector<FiniteTimeAction*> actions;
        luaval_to_fwvector(L, 2, &actions, binding);
        action = T::create(actions);
    } else {
        // Anything but an action would be run as one.
        if (!allTakeAs<FiniteTimeAction>(L, 2)) {
            return luabind::invalidArguments(L, binding);
        }
        action = T::create(objectsFrom<FiniteTimeAction>(L));
    }
    object_to_luaval<T>(L, luaType, action);
    return 1;
}

int lua_fw_Sequence_create(lua_State* L)
{
    return createFromActions<Sequence>(L, "fw.Sequence:create", "lua_fw_Sequence_create", "fw.Sequence");
}

int lua_fw_Spawn_create(lua_State* L)
{
    return createFromActions<Spawn>(L, "fw.Spawn:create", "lua_fw_Spawn_create", "fw.Spawn");
}

} // namespace

TableRows intervalActionsRows()
{
    static const Entry kSequence[] = {{"create", lua_fw_Sequence_create}};
    static const Entry kSpawn[] = {{"create", lua_fw_Spawn_create}};
    static const ClassRow kRows[] = {
        classRow("fw.Sequence", kSequence),
        classRow("fw.Spawn", kSpawn),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual

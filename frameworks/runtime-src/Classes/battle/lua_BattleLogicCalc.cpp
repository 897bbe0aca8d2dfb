// Hand-written rather than generated: handler functions become handler ids,
// and workers made by `new` live until `release` rather than until Lua
// collects them (their thread still uses them).
#include "lua_BattleLogicCalc.h"

#include <string>

#include "BattleLogicCalc.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

namespace kit = fw::luabind;

// Pushing a worker, checking self and registering the class share this name; they must agree for a
// pushed worker to be recognised.
constexpr const char* kBattleLogicCalcType = "BattleLogicCalc";

// Index 1 holds the worker or the class, as in a colon call: worker:calc(text, f) has three values
// on the stack and gives 2.
int argumentsAfterSelf(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// Builds the name shown in the error, such as "BattleLogicCalc:init", and reports the count
// without self, to match `expected`.
int wrongCount(lua_State* L, const char* method, int expected, const char* ending)
{
    const std::string display = std::string(kBattleLogicCalcType) + ":" + method;
    return kit::wrongCount(L, display.c_str(), argumentsAfterSelf(L), expected, ending);
}

BattleLogicCalc* calcSelf(lua_State* L, const char* binding)
{
    return kit::self<BattleLogicCalc>(L, kBattleLogicCalcType, binding).get();
}

// The returned 1 tells Lua that one result, the user data, is on the stack.
int pushWorker(lua_State* L, BattleLogicCalc* worker)
{
    tolua_pushusertype(L, worker, kBattleLogicCalcType);
    return 1;
}

int lua_fw_battle_thread_BattleLogicCalc_constructor(lua_State* L)
{
    if (argumentsAfterSelf(L) != 0) {
        return wrongCount(L, "BattleLogicCalc", 0, kit::kMemberEnd);
    }
    return pushWorker(L, new BattleLogicCalc());
}

int lua_fw_battle_thread_BattleLogicCalc_getInstance(lua_State* L)
{
    if (argumentsAfterSelf(L) != 0) {
        return wrongCount(L, "getInstance", 0, kit::kStaticEnd);
    }
    return pushWorker(L, BattleLogicCalc::getInstance());
}

// init and calc share this body and differ only in the member function given as template argument;
// `method` and `binding` serve the error reports.
template <void (BattleLogicCalc::*request)(const std::string&, int)>
int queue(lua_State* L, const char* method, const char* binding)
{
    if (argumentsAfterSelf(L) != 2) {
        return wrongCount(L, method, 2, kit::kMemberEnd);
    }
    BattleLogicCalc* worker = calcSelf(L, binding);
    std::string argument;
    // The type is tested first, so that only strings and numbers reach the conversion; a nil or a
    // table ends as an argument error.
    const int type = lua_type(L, 2);
    if ((type != LUA_TSTRING && type != LUA_TNUMBER) || !luaval_to_std_string(L, 2, &argument, binding)) {
        return kit::invalidArguments(L, binding);
    }
    // The reference is taken only after the text has passed, so a rejected call leaves none
    // behind. Anything but a function gives handler 0, which checkResult does not try to remove.
    const int handler = lua_isfunction(L, 3) ? toluafix_ref_function(L, 3, 0) : 0;
    (worker->*request)(argument, handler);
    // Cuts the stack back to self, which becomes the result, so calls can be chained:
    // worker:init(a, f):calc(b, g).
    lua_settop(L, 1);
    return 1;
}

int lua_fw_battle_thread_BattleLogicCalc_init(lua_State* L)
{
    return queue<&BattleLogicCalc::init>(L, "init", "lua_fw_battle_thread_BattleLogicCalc_init");
}

int lua_fw_battle_thread_BattleLogicCalc_calc(lua_State* L)
{
    return queue<&BattleLogicCalc::calc>(L, "calc", "lua_fw_battle_thread_BattleLogicCalc_calc");
}

// The script gets nil when finished results were handed out, and the worker itself when there was
// nothing to do.
int lua_fw_battle_thread_BattleLogicCalc_checkResult(lua_State* L)
{
    if (argumentsAfterSelf(L) != 0) {
        return wrongCount(L, "checkResult", 0, kit::kMemberEnd);
    }
    BattleLogicCalc* worker = calcSelf(L, "lua_fw_battle_thread_BattleLogicCalc_checkResult");
    // Leaves self on top as the result for the case where no handler runs.
    lua_settop(L, 1);
    if (worker->checkResult()) {
        // The handlers' calls cleaned the stack.
        lua_settop(L, 0);
        lua_pushnil(L);
    }
    return 1;
}

int lua_fw_battle_thread_BattleLogicCalc_release(lua_State* L)
{
    if (argumentsAfterSelf(L) != 0) {
        return wrongCount(L, "release", 0, kit::kMemberEnd);
    }
    calcSelf(L, "lua_fw_battle_thread_BattleLogicCalc_release")->release();
    // Self is returned as in init and calc, but the worker is now on its way to being freed, so
    // the script must not call it again.
    lua_settop(L, 1);
    return 1;
}

} // namespace

int register_all_BattleLogicCalc(lua_State* L)
{
    // The number of rows is computed from the array below, so a new method needs only its row
    // here.
    static const kit::Method methods[] = {
        {"new", lua_fw_battle_thread_BattleLogicCalc_constructor},
        {"getInstance", lua_fw_battle_thread_BattleLogicCalc_getInstance},
        {"init", lua_fw_battle_thread_BattleLogicCalc_init},
        {"calc", lua_fw_battle_thread_BattleLogicCalc_calc},
        {"checkResult", lua_fw_battle_thread_BattleLogicCalc_checkResult},
        {"release", lua_fw_battle_thread_BattleLogicCalc_release},
    };
    kit::openModule(L, nullptr);
    // No collector: a worker outlives its user data until released.
    kit::registerClass<BattleLogicCalc>(L, kBattleLogicCalcType, kBattleLogicCalcType, "", nullptr, methods,
                                        static_cast<int>(sizeof methods / sizeof methods[0]));
    kit::closeModule(L, nullptr);
    return 1;
}

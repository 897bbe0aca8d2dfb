// The scripts' BattleLogicCalc.
#pragma once

struct lua_State;

int register_all_BattleLogicCalc(lua_State* L);

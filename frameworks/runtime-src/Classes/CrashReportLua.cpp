/*
 * Lets Lua scripts call the crash-report client. Each bound function reads its arguments from the
 * Lua stack, converts them to C++ values and hands them to plat::CrashReportAgent, keeping no
 * state here. On launch the agent is started first and the globals are set after it.
 */
#include "CrashReportLua.h"

#include <cmath>
#include <string>

#include "AppBuildSettings.h"
#include "plat/CrashReportAgent.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

// Every argument is checked before any native text is made: a Lua error
// leaves the function at once.
struct Text {
    const char* chars;
    size_t length;
    // Copies by length, so zero bytes inside the text survive. Call it while the argument is still
    // on the Lua stack, because Lua owns the characters.
    std::string str() const { return std::string(chars, length); }
};

Text textArgument(lua_State* L, int index)
{
    Text text{nullptr, 0};
    // A number is turned into a string in its own stack slot, which keeps the pointer valid.
    text.chars = luaL_checklstring(L, index, &text.length);
    return text;
}

long long integerArgument(lua_State* L, int index)
{
    const lua_Number number = luaL_checknumber(L, index);
    // Whole numbers the 64-bit range holds; the rest would not survive the cast.
    if (!(std::trunc(number) == number && number >= -9.2e18 && number <= 9.2e18)) {
        // Does not return, so the cast below never sees 2.5, NaN (unequal to itself) or infinity
        // (out of range).
        luaL_argerror(L, index, "whole number expected");
    }
    return static_cast<long long>(number);
}

int reportLuaException(lua_State* L)
{
    const Text message = textArgument(L, 1);
    const Text traceback = textArgument(L, 2);
    plat::CrashReportAgent::reportScriptError(message.str(), traceback.str());
    return 0;
}

int setUserId(lua_State* L)
{
    plat::CrashReportAgent::setUserId(textArgument(L, 1).str());
    return 0;
}

int setTag(lua_State* L)
{
    plat::CrashReportAgent::setTag(integerArgument(L, 1));
    return 0;
}

int addUserValue(lua_State* L)
{
    const Text key = textArgument(L, 1);
    const Text value = textArgument(L, 2);
    // The script gets the agent's own answer as a boolean.
    lua_pushboolean(L, plat::CrashReportAgent::setUserValue(key.str(), value.str()));
    return 1;
}

int removeUserValue(lua_State* L)
{
    plat::CrashReportAgent::removeUserValue(textArgument(L, 1).str());
    return 0;
}

int logLine(lua_State* L)
{
    const lua_Number level = luaL_checknumber(L, 1);
    const Text tag = textArgument(L, 2);
    const Text text = textArgument(L, 3);
    // Levels are 0 to 4; every other number is logged without one.
    const int levelValue = level >= 0 && level <= 4 && std::trunc(level) == level ? static_cast<int>(level) : -1;
    // A level of 3 arrives here as 3, while 2.5, 7 and -2 all arrive as -1.
    plat::CrashReportAgent::log(levelValue, tag.str(), text.str());
    return 0;
}

} // namespace

// Sets the globals only; it does not start the client.
void register_crash_report_functions(lua_State* L)
{
    const luaL_Reg functions[] = {
        {"crashReportLuaException", reportLuaException},
        {"crashReportSetUserId", setUserId},
        {"crashReportSetTag", setTag},
        {"crashReportAddUserValue", addUserValue},
        {"crashReportRemoveUserValue", removeUserValue},
        {"crashReportLog", logLine},
    };
    fw::luabind::setGlobalFunctions(L, functions);
}

void startCrashReporter(lua_State* L)
{
    plat::CrashReportAgent::start(AppBuildSettings::crashReportAppId(), false);
    register_crash_report_functions(L);
}

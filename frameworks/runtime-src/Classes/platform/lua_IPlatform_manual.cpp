// Hand-written rather than generated: these methods log a wrong count instead
// of raising, answer through the event bridge, and dump takes any values.
#include "lua_IPlatform_manual.h"

#include <string>

#include "IPlatform.h"
#include "ZQHandlerHelper.h"
#include "base/fwLog.h"
#include "lua_zq_iplatform_auto_auto.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

constexpr const char* kLuaType = "IPlatform";

// Arguments after the object; false, after the log line, when the count is
// not the expected one.
bool countIs(lua_State* L, int expected)
{
    const int given = lua_gettop(L) - 1;
    if (given != expected) {
        fw::log("参数不足: %d/%d", given, expected);
        return false;
    }
    return true;
}

// A string or a number as text; any other value gives no text.
std::string text(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER) {
        return std::string();
    }
    size_t length = 0;
    const char* chars = lua_tolstring(L, index, &length);
    return std::string(chars, length);
}

// The handler identifier of the function at the index, or 0 after a log line
// when it is no function: nothing is registered or called then.
int handlerAt(lua_State* L, int index, const char* method)
{
    if (lua_type(L, index) != LUA_TFUNCTION) {
        fw::log("IPlatform:%s: the last argument is not a function; nothing is done", method);
        return 0;
    }
    return toluafix_ref_function(L, index, 0);
}

int lua_IPlatform_recharge(lua_State* L)
{
    if (!countIs(L, 2)) {
        return 0;
    }
    const std::string order = text(L, 2);
    const int handler = handlerAt(L, 3, "recharge");
    if (handler == 0) {
        return 0;
    }
    ZQHandlerHelper::getInstance()->addEventHandler(ZQEvent::RECHARGEEND, handler);
    IPlatform::getInstance()->recharge(order, [](const std::string& result) {
        ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::RECHARGEEND, result);
    });
    return 0;
}

int lua_IPlatform_invoke(lua_State* L)
{
    if (!countIs(L, 3)) {
        return 0;
    }
    const std::string command = text(L, 2);
    const std::string arguments = text(L, 3);
    const int handler = handlerAt(L, 4, "invoke");
    if (handler == 0) {
        return 0;
    }
    // The command's name is the event its answer comes back as.
    ZQHandlerHelper::getInstance()->addEventHandler(command, handler);
    IPlatform::getInstance()->invoke(command, arguments, [command](const std::string& result) {
        ZQHandlerHelper::getInstance()->sendEvent(command, result);
    });
    return 0;
}

int lua_IPlatform_dump(lua_State* L)
{
    const int count = lua_gettop(L);
    std::string line;
    for (int i = 1; i <= count; ++i) {
        switch (lua_type(L, i)) {
        case LUA_TNIL:
            line += "nil";
            break;
        case LUA_TBOOLEAN:
            line += lua_toboolean(L, i) ? "true" : "false";
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* chars = lua_tolstring(L, i, &length);
            line.append(chars, length);
            break;
        }
        default:
            // Numbers, tables, functions and objects add nothing but their tab.
            break;
        }
        if (i != 1 && i != count) {
            line += '\t';
        }
    }
    IPlatform::getInstance()->dump(line);
    return 0;
}

} // namespace

int register_all_IPlatform(lua_State* L)
{
    return register_all_zq_iplatform_auto(L);
}

int register_IPlatform_manual(lua_State* L)
{
    lua_pushstring(L, kLuaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        const luaL_Reg methods[] = {
            {"recharge", lua_IPlatform_recharge},
            {"dump", lua_IPlatform_dump},
            {"invoke", lua_IPlatform_invoke},
        };
        for (const luaL_Reg& method : methods) {
            lua_pushstring(L, method.name);
            lua_pushcfunction(L, method.func);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
    return 1;
}

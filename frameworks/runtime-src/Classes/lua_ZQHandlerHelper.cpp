// Hand-written rather than generated: a call with the wrong number of
// arguments does nothing here (only removeAllEventHandler raises), which is
// not the generated bindings' rule.
#include "lua_ZQHandlerHelper.h"

#include <string>

#include "ZQHandlerHelper.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

constexpr const char* kHandlerHelperType = "ZQHandlerHelper";

// The object of a method call; raises for anything that is no bridge.
ZQHandlerHelper* helperSelf(lua_State* L, const char* binding)
{
    return fw::luabind::self<ZQHandlerHelper>(L, kHandlerHelperType, binding).get();
}

// Arguments counted with the object.
int argumentsWithSelf(lua_State* L)
{
    return lua_gettop(L);
}

bool isText(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER;
}

// A copy: the Lua value may go once the handler runs and empties the stack.
std::string text(lua_State* L, int index)
{
    size_t length = 0;
    const char* chars = lua_tolstring(L, index, &length);
    return chars ? std::string(chars, length) : std::string();
}

int lua_ZQHandlerHelper_new(lua_State* L)
{
    if (argumentsWithSelf(L) != 1) {
        return 0;
    }
    return fw::luabind::pushNew(L, new ZQHandlerHelper(), kHandlerHelperType);
}

int lua_ZQHandlerHelper_getInstance(lua_State* L)
{
    if (argumentsWithSelf(L) != 1) {
        return 0;
    }
    // The process-wide bridge belongs to the program, never to Lua.
    tolua_pushusertype(L, ZQHandlerHelper::getInstance(), kHandlerHelperType);
    return 1;
}

int lua_ZQHandlerHelper_addEventHandler(lua_State* L)
{
    if (argumentsWithSelf(L) != 3) {
        return 0;
    }
    ZQHandlerHelper* bridge = helperSelf(L, "lua_ZQHandlerHelper_addEventHandler");
    const int handler = toluafix_ref_function(L, 3, 0);
    if (!isText(L, 2)) {
        return 0;
    }
    const std::string name = text(L, 2);
    const int eventId = ZQHandlerHelper::eventNameToId(name);
    if (eventId == -1) {
        bridge->addEventHandler(name, handler);
    } else {
        bridge->addEventHandler(eventId, handler);
    }
    return 0;
}

int lua_ZQHandlerHelper_sendEvent(lua_State* L)
{
    if (argumentsWithSelf(L) != 3) {
        return 0;
    }
    ZQHandlerHelper* bridge = helperSelf(L, "lua_ZQHandlerHelper_sendEvent");
    if (!isText(L, 2) || !isText(L, 3)) {
        return 0;
    }
    const std::string name = text(L, 2);
    const std::string data = text(L, 3);
    bridge->sendEvent(ZQHandlerHelper::eventNameToId(name), data);
    return 0;
}

int lua_ZQHandlerHelper_removeEventHandler(lua_State* L)
{
    if (argumentsWithSelf(L) != 2) {
        return 0;
    }
    ZQHandlerHelper* bridge = helperSelf(L, "lua_ZQHandlerHelper_removeEventHandler");
    if (!isText(L, 2)) {
        return 0;
    }
    bridge->removeEventHandler(ZQHandlerHelper::eventNameToId(text(L, 2)));
    return 0;
}

int lua_ZQHandlerHelper_removeAllEventHandler(lua_State* L)
{
    const int argc = argumentsWithSelf(L);
    if (argc != 1) {
        return fw::luabind::wrongCount(L, kHandlerHelperType, argc - 1, 0, fw::luabind::kMemberEnd);
    }
    helperSelf(L, "lua_ZQHandlerHelper_removeAllEventHandler")->removeAllEventHandler();
    return 0;
}

} // namespace

int register_all_ZQHandlerHelper(lua_State* L)
{
    static const fw::luabind::Method methods[] = {
        {"new", lua_ZQHandlerHelper_new},
        {"addEventHandler", lua_ZQHandlerHelper_addEventHandler},
        {"sendEvent", lua_ZQHandlerHelper_sendEvent},
        {"getInstance", lua_ZQHandlerHelper_getInstance},
        {"removeAllEventHandler", lua_ZQHandlerHelper_removeAllEventHandler},
        {"removeEventHandler", lua_ZQHandlerHelper_removeEventHandler},
    };
    fw::luabind::openModule(L, nullptr);
    // Bridges made by "new" belong to their user data: the engine's
    // collector for classes that are not reference counted deletes them.
    fw::luabind::registerClass<ZQHandlerHelper>(L, kHandlerHelperType, kHandlerHelperType, "",
                                                fw::luabind::collectorFor<ZQHandlerHelper>(), methods,
                                                static_cast<int>(sizeof methods / sizeof methods[0]));
    fw::luabind::closeModule(L, nullptr);
    return 1;
}

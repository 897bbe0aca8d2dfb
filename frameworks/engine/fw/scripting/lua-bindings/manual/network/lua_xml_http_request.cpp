/*
 * Exposes LuaMinXmlHttpRequest to Lua as a class with methods and properties. Each call finds its
 * object in stack slot 1 and its arguments from slot 2 on, passes them to the C++ object and
 * pushes what the script gets back. The constructor gives the object's first reference to Lua, and
 * the collect function returns it when the user data is collected. The handler registered here is
 * the one the object looks up under NET_REQUEST when its answer arrives.
 */
#include "scripting/lua-bindings/manual/network/lua_xml_http_request.h"

#include <typeinfo>

#include "base/NumberCast.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaPlainClass.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/network/LuaMinXmlHttpRequest.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using fw::LuaMinXmlHttpRequest;
using fw::saturatingCast;
using fw::ScriptHandlerMgr;
using fw::luabind::self;

// Registration, construction and the check of the object all use this one name, so they have to
// change together.
constexpr const char* kXmlHttpRequestLuaType = "fw.XMLHttpRequest";

// The callers use the result without a null test. The binding name identifies the calling function
// to the check.
LuaMinXmlHttpRequest* xhr(lua_State* L, const char* binding)
{
    return self<LuaMinXmlHttpRequest>(L, kXmlHttpRequestLuaType, binding).get();
}

using fw::luabind::argumentCount;

// A missing or non-text argument reads as "".
const char* text(lua_State* L, int index)
{
    // lua_tostring turns a number into text in its stack slot, so 5 reads as "5". The pointer is
    // good only while that value stays on the stack, so callers must have it copied before they
    // return.
    const char* value = lua_tostring(L, index);
    return value ? value : "";
}

// The methods' own count text, which names the class after the method.
int methodCountError(lua_State* L, const char* method, int argc, int expected)
{
    // luaL_error does not return; the return statement only lets callers write the error as their
    // own result.
    return luaL_error(L, "'%s' function of XMLHttpRequest wrong number of arguments: %d, was expecting %d\n", method,
                      argc, expected);
}

// The request a method or setter is called on, once it is given `expected`
// arguments; any other count raises the methods' count error.
LuaMinXmlHttpRequest* xhrCalled(lua_State* L, const char* binding, const char* method, int expected)
{
    // The object is checked before the count, so a call on a wrong object is reported as that,
    // whatever its arguments.
    LuaMinXmlHttpRequest* self = xhr(L, binding);
    const int argc = argumentCount(L);
    if (argc != expected) {
        // Needs no return after it: the error leaves this function, so the line below runs only
        // with the expected count.
        methodCountError(L, method, argc, expected);
    }
    return self;
}

// ---- Properties -------------------------------------------------------------

int get_responseType(lua_State* L)
{
    lua_pushinteger(L, xhr(L, "lua_get_XMLHttpRequest_responseType")->getResponseType());
    return 1;
}

int set_responseType(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhrCalled(L, "lua_set_XMLHttpRequest_responseType", "setResponseType", 1);
    // lua_tonumber gives 0 for a value that is no number, which selects STRING. An open with a URL
    // ending in ".json" replaces the type set here, so scripts that want another one set it after
    // open.
    self->setResponseType(saturatingCast<uint32_t>(lua_tonumber(L, 2)));
    return 0;
}

int get_withCredentials(lua_State* L)
{
    lua_pushboolean(L, xhr(L, "lua_get_XMLHttpRequest_withCredentials")->getWithCredentials());
    return 1;
}

int set_withCredentials(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhrCalled(L, "lua_set_XMLHttpRequest_withCredentials", "setWithCredentials", 1);
    // In Lua only nil and false are false, so 0 and "" switch this on.
    self->setWithCredentials(lua_toboolean(L, 2) != 0);
    return 0;
}

int get_timeout(lua_State* L)
{
    lua_pushnumber(L, xhr(L, "lua_get_XMLHttpRequest_timeout")->getTimeout());
    return 1;
}

int set_timeout(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhrCalled(L, "lua_set_XMLHttpRequest_timeout", "setTimeout", 1);
    // Counted in seconds and read when the request is submitted, so a change after send affects
    // the next send only.
    self->setTimeout(saturatingCast<uint32_t>(lua_tonumber(L, 2)));
    return 0;
}

int get_readyState(lua_State* L)
{
    lua_pushinteger(L, xhr(L, "lua_get_XMLHttpRequest_readyState")->getReadyState());
    return 1;
}

int get_status(lua_State* L)
{
    lua_pushinteger(L, xhr(L, "lua_get_XMLHttpRequest_status")->getStatus());
    return 1;
}

int get_statusText(lua_State* L)
{
    lua_pushstring(L, xhr(L, "lua_get_XMLHttpRequest_statusText")->getStatusText().c_str());
    return 1;
}

int get_responseText(lua_State* L)
{
    // Given in every ready state and whatever the response type. The length is passed along, so
    // zero bytes in the body survive.
    const std::string& body = xhr(L, "lua_get_XMLHttpRequest_responseText")->getResponseData();
    lua_pushlstring(L, body.data(), body.size());
    return 1;
}

// The response type decides the form of the body. Array and JSON need a finished answer without
// the error flag; before that they return no value, which a script reads as nil. The other types
// hand out whatever body is stored, in any ready state.
int get_response(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhr(L, "lua_get_XMLHttpRequest_response");
    const std::string& body = self->getResponseData();
    const bool done = self->getReadyState() == LuaMinXmlHttpRequest::DONE && !self->isErrorFlag();
    switch (static_cast<LuaMinXmlHttpRequest::ResponseType>(self->getResponseType())) {
    case LuaMinXmlHttpRequest::ResponseType::ARRAY_BUFFER: {
        if (!done) {
            return 0;
        }
        // Sized up front so that filling it does not grow the table again and again.
        lua_createtable(L, static_cast<int>(body.size()), 0);
        for (size_t i = 0; i < body.size(); ++i) {
            // The cast keeps each number within 0 to 255; where char is signed, the byte FF would
            // otherwise arrive as -1.
            lua_pushinteger(L, static_cast<unsigned char>(body[i]));
            // Lua arrays start at 1, so byte 0 goes to index 1. The call also pops the number,
            // which leaves the table on top for the next round.
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return 1;
    }
    case LuaMinXmlHttpRequest::ResponseType::DOCUMENT:
        lua_pushstring(L, body.c_str());
        return 1;
    case LuaMinXmlHttpRequest::ResponseType::JSON:
        if (!done) {
            return 0;
        }
        // The JSON text itself is returned; decoding it is left to the script.
        lua_pushlstring(L, body.data(), body.size());
        return 1;
    default:
        // Text, blob and any other value: the bytes as they are.
        lua_pushlstring(L, body.data(), body.size());
        return 1;
    }
}

// ---- Methods ----------------------------------------------------------------

int lua_XMLHttpRequest_constructor(lua_State* L)
{
    // The count is tested before the object is made, so a wrong call leaves nothing behind to
    // release.
    int argc = argumentCount(L);
    if (argc != 0) {
        return fw::luabind::wrongCount(L, "XMLHttpRequest", argc, 0, fw::luabind::kMemberEnd);
    }
    auto* object = new LuaMinXmlHttpRequest();
    toluafix_pushusertype_fwobject(L, static_cast<int>(object->_ID), &object->_luaID, object, kXmlHttpRequestLuaType);
    // The user data owns the object's first reference and gives it back when
    // Lua collects it, so it must not be pinned the way objects owned by the
    // engine are: an unreachable request would then live as long as the state.
    lua_pushstring(L, TOLUA_VALUE_ROOT);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        // Light user data is equal by address, so the key has to be the object's fw::Ref pointer;
        // storing nil under it removes the entry.
        lua_pushlightuserdata(L, static_cast<fw::Ref*>(object));
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    // Takes off the root table, or whatever else was found there, so that the new user data is on
    // top again: the next line marks the top slot for collection, and the return hands it to the
    // script.
    lua_pop(L, 1);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int lua_XMLHttpRequest_collect(lua_State* L)
{
    // Null once the object has died (its user data is cleared then).
    if (void* raw = tolua_tousertype(L, 1, nullptr)) {
        // Released, not deleted: each request in flight holds a reference of its own, so an object
        // the script has dropped lives on until handleResponse has dealt with the answer.
        static_cast<fw::Ref*>(raw)->release();
    }
    return 0;
}

int lua_XMLHttpRequest_open(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhr(L, "lua_XMLHttpRequest_open");
    int argc = argumentCount(L);
    // Only too few arguments are an error; further ones are ignored.
    if (argc < 2) {
        return methodCountError(L, "open", argc, 2);
    }
    // A third argument (asynchronous or not) is accepted; every request is
    // sent in the background.
    self->open(text(L, 2), text(L, 3));
    return 0;
}

int lua_XMLHttpRequest_send(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhr(L, "lua_XMLHttpRequest_send");
    size_t length = 0;
    // argumentCount leaves out the object, so a count of 1 means the body is in slot 2. Any other
    // count, or a nil body, sends none. The length comes from Lua, so a body may contain zero
    // bytes.
    const char* data = argumentCount(L) == 1 ? lua_tolstring(L, 2, &length) : nullptr;
    self->send(data, data ? length : 0);
    return 0;
}

int lua_XMLHttpRequest_setUnzip(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhr(L, "lua_XMLHttpRequest_setUnzip");
    // Any other count changes nothing and raises no error. The flag is read when the answer is
    // stored, so it can still be changed after send.
    if (argumentCount(L) == 1) {
        self->setUnzip(lua_toboolean(L, 2) != 0);
    }
    return 0;
}

int lua_XMLHttpRequest_abort(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhr(L, "lua_XMLHttpRequest_abort");
    // A call with arguments is ignored, without an error.
    if (argumentCount(L) == 0) {
        self->abort();
    }
    return 0;
}

int lua_XMLHttpRequest_setRequestHeader(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhrCalled(L, "lua_XMLHttpRequest_setRequestHeader", "setRequestHeader", 2);
    // Both texts end at their first zero byte, because they are passed on as C strings.
    self->addRequestHeader(text(L, 2), text(L, 3));
    return 0;
}

int lua_XMLHttpRequest_getAllResponseHeaders(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhrCalled(L, "lua_XMLHttpRequest_getAllResponseHeaders", "getAllResponseHeaders", 0);
    std::string headers = self->getAllResponseHeaders();
    lua_pushlstring(L, headers.data(), headers.size());
    return 1;
}

int lua_XMLHttpRequest_getResponseHeader(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhrCalled(L, "lua_XMLHttpRequest_getResponseHeader", "getResponseHeader", 1);
    const std::string* value = self->getResponseHeader(text(L, 2));
    // A field the answer did not carry gives no value, so the script can tell it from an empty
    // one.
    if (!value) {
        return 0;
    }
    lua_pushlstring(L, value->data(), value->size());
    return 1;
}

int lua_XMLHttpRequest_registerScriptHandler(lua_State* L)
{
    LuaMinXmlHttpRequest* self = xhrCalled(L, "lua_XMLHttpRequest_registerScriptHandler", "registerScriptHandler", 1);
    // The function is turned into a numeric handle, which is stored under this object and kind.
    // callHandler looks it up by the same pair and calls it for "SUCCESS" and "ERROR" alike, so
    // the script tells them apart by the argument.
    ScriptHandlerMgr::getInstance()->setObjectHandler(self, toluafix_ref_function(L, 2, 0),
                                                      ScriptHandlerMgr::HandlerType::NET_REQUEST);
    return 0;
}

int lua_XMLHttpRequest_unregisterScriptHandler(lua_State* L)
{
    LuaMinXmlHttpRequest* self =
        xhrCalled(L, "lua_XMLHttpRequest_unregisterScriptHandler", "unregisterScriptHandler", 0);
    // A request in flight goes on: its answer is still stored, but callHandler then finds no
    // handler to call.
    ScriptHandlerMgr::getInstance()->removeObjectHandler(self, ScriptHandlerMgr::HandlerType::NET_REQUEST);
    return 0;
}

} // namespace

int register_script_xhr_class(lua_State* L)
{
    fw::luabind::openModule(L, "fw");
    // The constructor is filed under "new", and properties given a null setter have no function
    // for writing. The collect function named here is what gives back the reference the
    // constructor left with Lua.
    fw::luabind::registerPlainClass(L, "XMLHttpRequest", kXmlHttpRequestLuaType, "fw.Ref",
                                    typeid(LuaMinXmlHttpRequest).name(), lua_XMLHttpRequest_collect,
                                    {
                                        {"new", lua_XMLHttpRequest_constructor},
                                        {"open", lua_XMLHttpRequest_open},
                                        {"send", lua_XMLHttpRequest_send},
                                        {"setUnzip", lua_XMLHttpRequest_setUnzip},
                                        {"abort", lua_XMLHttpRequest_abort},
                                        {"setRequestHeader", lua_XMLHttpRequest_setRequestHeader},
                                        {"getAllResponseHeaders", lua_XMLHttpRequest_getAllResponseHeaders},
                                        {"getResponseHeader", lua_XMLHttpRequest_getResponseHeader},
                                        {"registerScriptHandler", lua_XMLHttpRequest_registerScriptHandler},
                                        {"unregisterScriptHandler", lua_XMLHttpRequest_unregisterScriptHandler},
                                    },
                                    {
                                        {"responseType", get_responseType, set_responseType},
                                        {"withCredentials", get_withCredentials, set_withCredentials},
                                        {"timeout", get_timeout, set_timeout},
                                        {"readyState", get_readyState, nullptr},
                                        {"status", get_status, nullptr},
                                        {"statusText", get_statusText, nullptr},
                                        {"responseText", get_responseText, nullptr},
                                        {"response", get_response, nullptr},
                                    });
    fw::luabind::closeModule(L, "fw");
    return 1;
}

// Hand-written rather than generated: handler functions become handler ids,
// `init` takes what it cannot convert as empty, `setUnzip` ignores a wrong
// count, one method always refuses its argument, and managers made by `new`
// live until `destroy` rather than until Lua collects them.
#include "lua_SocketManager.h"

#include <cstdint>
#include <string>

#include "SocketListener.h"
#include "SocketManager.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

namespace kit = fw::luabind;

// Both names serve twice: the registration at the end of the file makes the classes under them,
// and the lookups and pushes in between ask for objects by them. The two uses must stay the same.
constexpr const char* kManagerType = "SocketManager";
constexpr const char* kListenerType = "SocketListener";

using fw::luabind::argumentCount;

// Finds the manager a script call was made on. The result is a plain pointer, so holding it keeps
// nothing alive; the manager's life ends with `destroy` and not with a reference count.
SocketManager* manager(lua_State* L, const char* binding)
{
    return kit::self<SocketManager>(L, kManagerType, binding).get();
}

SocketListener* listener(lua_State* L, const char* binding)
{
    return kit::self<SocketListener>(L, kListenerType, binding).get();
}

// The manager's own display ("SocketManager:init") and count ending.
int managerCount(lua_State* L, const char* method, int expected, const char* ending)
{
    // Built only once a count is known to be wrong, so a correct call pays nothing for it. The
    // kit's result goes straight back to Lua as the binding's own, which is why callers return it
    // at once.
    const std::string display = std::string(kManagerType) + ":" + method;
    return kit::wrongCount(L, display.c_str(), argumentCount(L), expected, ending);
}

// The listener's counterpart of managerCount. It takes no `ending`, because the listener's methods
// report with the member ending throughout, while the manager's use both.
int listenerCount(lua_State* L, const char* method, int expected)
{
    const std::string display = std::string(kListenerType) + ":" + method;
    return kit::wrongCount(L, display.c_str(), argumentCount(L), expected, kit::kMemberEnd);
}

// A manager belongs to no user data: Lua's collection must not free one
// whose threads run, so it lives until `destroy`.
void pushManager(lua_State* L, SocketManager* object)
{
    // A null manager becomes nil, so that a script can test what it got. The push hands over the
    // bare pointer and registers nothing that would free it.
    if (object) {
        tolua_pushusertype(L, object, kManagerType);
    } else {
        lua_pushnil(L);
    }
}

// Accepts a string or a number, which Lua turns into its text: 42 gives "42". Anything else, nil
// and booleans included, returns false and leaves `out` as the caller set it. Callers either
// refuse the call on false or, as `init` does, go on with the empty string they started from.
bool text(lua_State* L, int index, std::string& out)
{
    return lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER
               ? luaval_to_std_string(L, index, &out, "")
               : false;
}

// ---- SocketManager ---------------------------------------------------------

int lua_SocketManager_SocketManager_constructor(lua_State* L)
{
    // The count leaves out stack index 1, which holds the class or the object. `init`, for
    // example, expects a count of 3 and reads its arguments at indexes 2, 3 and 4.
    if (argumentCount(L) != 0) {
        return managerCount(L, "SocketManager", 0, kit::kMemberEnd);
    }
    pushManager(L, new SocketManager());
    return 1;
}

int lua_SocketManager_SocketManager_create(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return managerCount(L, "create", 0, kit::kStaticEnd);
    }
    // Goes through the same push as `new`, so a manager from either one has to be ended with
    // `destroy`.
    pushManager(L, SocketManager::create());
    return 1;
}

int lua_SocketManager_SocketManager_init(lua_State* L)
{
    if (argumentCount(L) != 3) {
        return managerCount(L, "init", 3, kit::kMemberEnd);
    }
    SocketManager* self = manager(L, "lua_SocketManager_SocketManager_init");
    std::string ip;
    std::string host;
    // The results are ignored on purpose: an argument that is no text leaves its string empty, and
    // the connection attempt then decides between success and false. The host is the last
    // argument, after the port.
    text(L, 2, ip);
    text(L, 4, host);
    // A port that is no number is port 0, which no server listens on.
    uint16_t port = 0;
    // The type is tested rather than converted, so a numeric string such as "8080" counts as no
    // number here and gives port 0.
    if (lua_type(L, 3) == LUA_TNUMBER) {
        // Going through a 64-bit integer drops the fraction and then keeps the low 16 bits: 8080.9
        // becomes 8080 and 65616 becomes 80. Casting a double straight to 16 bits would be
        // undefined for values outside that range.
        port = static_cast<uint16_t>(static_cast<int64_t>(lua_tonumber(L, 3)));
    }
    lua_pushboolean(L, self->init(ip, port, host));
    return 1;
}

int lua_SocketManager_SocketManager_reconnect(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return managerCount(L, "reconnect", 0, kit::kMemberEnd);
    }
    // The boolean says whether a connect could start, not whether it succeeded; the outcome
    // arrives later as an event.
    lua_pushboolean(L, manager(L, "lua_SocketManager_SocketManager_reconnect")->reconnect());
    return 1;
}

int lua_SocketManager_SocketManager_addMessageToSendQueue(lua_State* L)
{
    constexpr const char* binding = "lua_SocketManager_SocketManager_addMessageToSendQueue";
    if (argumentCount(L) != 1) {
        return managerCount(L, "addMessageToSendQueue", 1, kit::kStaticEnd);
    }
    SocketManager* self = manager(L, binding);
    std::string data;
    // An empty Lua string passes this test and queues a heartbeat, while nil is refused and queues
    // nothing.
    if (!text(L, 2, data)) {
        return kit::invalidArguments(L, binding);
    }
    self->addMessageToSendQueue(std::move(data));
    return 0;
}

int lua_SocketManager_SocketManager_addIdMessageToSendQueue(lua_State* L)
{
    constexpr const char* binding = "lua_SocketManager_SocketManager_addIdMessageToSendQueue";
    if (argumentCount(L) != 2) {
        return managerCount(L, "addIdMessageToSendQueue", 2, kit::kStaticEnd);
    }
    SocketManager* self = manager(L, binding);
    std::string id;
    std::string data;
    // Both arguments are read before anything is queued, so a refused call leaves no half message
    // behind. The id may come as a number or as text: 42 and "42" both reach the manager as "42",
    // which it writes as the bytes 2A 00 00 00 ahead of the data.
    if (!text(L, 2, id) || !text(L, 3, data)) {
        return kit::invalidArguments(L, binding);
    }
    self->addIdMessageToSendQueue(id, data);
    return 0;
}

int lua_SocketManager_SocketManager_addMessageToReceiveQueue(lua_State* L)
{
    // With the right count the call looks up its manager and is then refused whatever was passed,
    // so no script can put an event into the queue this way.
    constexpr const char* binding = "lua_SocketManager_SocketManager_addMessageToReceiveQueue";
    if (argumentCount(L) != 1) {
        return managerCount(L, "addMessageToReceiveQueue", 1, kit::kStaticEnd);
    }
    manager(L, binding);
    // No script value converts to a queue entry.
    return kit::invalidArguments(L, binding);
}

int lua_SocketManager_SocketManager_getAndRemoveMessageFromReceiveQueue(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return managerCount(L, "getAndRemoveMessageFromReceiveQueue", 0, kit::kStaticEnd);
    }
    manager(L, "lua_SocketManager_SocketManager_getAndRemoveMessageFromReceiveQueue")
        ->getAndRemoveMessageFromReceiveQueue();
    lua_settop(L, 1);
    return 1;
}

int lua_SocketManager_SocketManager_getListener(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return managerCount(L, "getListener", 0, kit::kStaticEnd);
    }
    // The listener is pushed through the kit's pushObject and not like a manager, since it is
    // reference counted and the manager keeps using it.
    SocketListener* result = manager(L, "lua_SocketManager_SocketManager_getListener")->getListener();
    kit::pushObject<SocketListener>(L, kListenerType, result);
    return 1;
}

int lua_SocketManager_SocketManager_destroy(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return managerCount(L, "destroy", 0, kit::kStaticEnd);
    }
    // This is how a script ends a manager, as no collector does it. The threads are waited for
    // elsewhere, so the call returns promptly; the script must drop its value afterwards.
    manager(L, "lua_SocketManager_SocketManager_destroy")->destroy();
    return 0;
}

int lua_SocketManager_SocketManager_setUnzip(lua_State* L)
{
    if (argumentCount(L) != 1) {
        return 0;
    }
    // Lua's truth rules apply: nil and false switch inflating off, and every other value switches
    // it on, the number 0 included.
    manager(L, "lua_SocketManager_SocketManager_setUnzip")->setUnzip(lua_toboolean(L, 2) != 0);
    return 0;
}

// ---- SocketListener --------------------------------------------------------

int lua_SocketListener_SocketListener_constructor(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return listenerCount(L, "SocketListener", 0);
    }
    // Unlike a manager, a new listener goes through pushNew, which also supplies the number of
    // results to return.
    return kit::pushNew(L, new SocketListener(), kListenerType);
}

// The listener's methods that take one int: the argument is read by `read`
// (false refuses the call) and handed to `apply`.
template <bool (*read)(lua_State*, const char*, int*), void (SocketListener::*apply)(int)>
int withInt(lua_State* L, const char* method, const char* binding)
{
    // The checks run from cheap to lasting: count, object, argument. `read` comes last because
    // readHandler takes a reference in Lua's registry, which a call refused for its count should
    // not leave behind.
    if (argumentCount(L) != 1) {
        return listenerCount(L, method, 1);
    }
    SocketListener* self = listener(L, binding);
    int value = 0;
    if (!read(L, binding, &value)) {
        return kit::invalidArguments(L, binding);
    }
    (self->*apply)(value);
    return 0;
}

// A handler: a Lua function, whose new reference is the value.
bool readHandler(lua_State* L, const char*, int* id)
{
    *id = lua_isfunction(L, 2) ? toluafix_ref_function(L, 2, 0) : 0;
    // Zero stands for no function, so a call with nil or a number is refused and the listener
    // keeps the handler it had. Valid ids start above zero.
    return *id > 0;
}

// An error code: a number.
bool readCode(lua_State* L, const char* binding, int* code)
{
    // The type test comes before the conversion, so a numeric string such as "3" is refused
    // although Lua itself could convert it.
    return lua_type(L, 2) == LUA_TNUMBER && luaval_to_int32(L, 2, code, binding);
}

// The script passes a function, but the listener receives the integer id that readHandler made for
// it. Setting the same function again goes through the same path.
int lua_SocketListener_SocketListener_setFuncID(lua_State* L)
{
    return withInt<readHandler, &SocketListener::setFuncID>(L, "setFuncID",
                                                            "lua_SocketListener_SocketListener_setFuncID");
}

int lua_SocketListener_SocketListener_setExtFuncID(lua_State* L)
{
    return withInt<readHandler, &SocketListener::setExtFuncID>(L, "setExtFuncID",
                                                               "lua_SocketListener_SocketListener_setExtFuncID");
}

int lua_SocketListener_SocketListener_getFuncID(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return listenerCount(L, "getFuncID", 0);
    }
    // Returns the integer id and not the function, so the result cannot be called or passed back
    // to `setFuncID`.
    lua_pushinteger(L, listener(L, "lua_SocketListener_SocketListener_getFuncID")->getFuncID());
    return 1;
}

int lua_SocketListener_SocketListener_getExtFuncID(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return listenerCount(L, "getExtFuncID", 0);
    }
    lua_pushinteger(L, listener(L, "lua_SocketListener_SocketListener_getExtFuncID")->getExtFuncID());
    return 1;
}

int lua_SocketListener_SocketListener_dispatchResponseCallbacks(lua_State* L)
{
    constexpr const char* binding = "lua_SocketListener_SocketListener_dispatchResponseCallbacks";
    if (argumentCount(L) != 1) {
        return listenerCount(L, "dispatchResponseCallbacks", 1);
    }
    SocketListener* self = listener(L, binding);
    // Tested by type, so a numeric string is refused. The number is then narrowed from Lua's
    // double to the float that the listener takes.
    if (lua_type(L, 2) != LUA_TNUMBER) {
        return kit::invalidArguments(L, binding);
    }
    self->dispatchResponseCallbacks(static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

int lua_SocketListener_SocketListener_callbackLua(lua_State* L)
{
    constexpr const char* binding = "lua_SocketListener_SocketListener_callbackLua";
    if (argumentCount(L) != 2) {
        return listenerCount(L, "callbackLua", 2);
    }
    SocketListener* self = listener(L, binding);
    int code = 0;
    std::string payload;
    // The code is converted first, and when that fails the payload is not looked at. The payload
    // may be a number as well, which arrives as its text. The listener is called only when both
    // are good.
    if (!luaval_to_int32(L, 2, &code, binding) || !text(L, 3, payload)) {
        return kit::invalidArguments(L, binding);
    }
    self->callbackLua(code, std::move(payload));
    return 0;
}

// Serves the listener's methods without arguments. The method is a template parameter, so every
// use gives a separate function and the pointer is fixed when compiling; `method` and `binding`
// serve the messages and the lookup.
template <void (SocketListener::*notify)()>
int notification(lua_State* L, const char* method, const char* binding)
{
    if (argumentCount(L) != 0) {
        return listenerCount(L, method, 0);
    }
    (listener(L, binding)->*notify)();
    return 0;
}

int lua_SocketListener_SocketListener_onOpen(lua_State* L)
{
    return notification<&SocketListener::onOpen>(L, "onOpen", "lua_SocketListener_SocketListener_onOpen");
}

int lua_SocketListener_SocketListener_onReconnectOpen(lua_State* L)
{
    return notification<&SocketListener::onReconnectOpen>(L, "onReconnectOpen",
                                                          "lua_SocketListener_SocketListener_onReconnectOpen");
}

// The notification bindings let a script raise by hand the happenings that the client otherwise
// reports, with no connection needed.
int lua_SocketListener_SocketListener_onReceiveHeartBeat(lua_State* L)
{
    return notification<&SocketListener::onReceiveHeartBeat>(L, "onReceiveHeartBeat",
                                                             "lua_SocketListener_SocketListener_onReceiveHeartBeat");
}

int lua_SocketListener_SocketListener_onClose(lua_State* L)
{
    return notification<&SocketListener::onClose>(L, "onClose", "lua_SocketListener_SocketListener_onClose");
}

int lua_SocketListener_SocketListener_onReceiveNewData(lua_State* L)
{
    constexpr const char* binding = "lua_SocketListener_SocketListener_onReceiveNewData";
    if (argumentCount(L) != 1) {
        return listenerCount(L, "onReceiveNewData", 1);
    }
    SocketListener* self = listener(L, binding);
    std::string payload;
    // The payload is required here: an argument that is neither string nor number refuses the
    // call, and the listener hears nothing. An empty string is a valid payload.
    if (!text(L, 2, payload)) {
        return kit::invalidArguments(L, binding);
    }
    self->onReceiveNewData(std::move(payload));
    return 0;
}

int lua_SocketListener_SocketListener_onError(lua_State* L)
{
    return withInt<readCode, &SocketListener::onError>(L, "onError", "lua_SocketListener_SocketListener_onError");
}

// Differs from `onError` just in the listener method it applies; the argument rules are those of
// readCode.
int lua_SocketListener_SocketListener_onReconnectError(lua_State* L)
{
    return withInt<readCode, &SocketListener::onReconnectError>(L, "onReconnectError",
                                                                "lua_SocketListener_SocketListener_onReconnectError");
}

template <size_t N>
int registerType(lua_State* L, const char* name, const char* base, const kit::Method (&methods)[N],
                 const char* runtimeName)
{
    // Opens the unnamed module, that is, the global level, so the class becomes directly visible
    // to scripts. The open and close calls must stay paired around the registration.
    kit::openModule(L, nullptr);
    // No collector: managers outlive their user data until destroyed, and
    // listeners are reference counted.
    kit::registerClassNamed(L, name, name, base, runtimeName, nullptr, methods, static_cast<int>(N));
    kit::closeModule(L, nullptr);
    return 1;
}

} // namespace

int register_all_SocketManager(lua_State* L)
{
    // N in registerType is deduced from this array, so a new row needs no count to be changed. The
    // keys are the names scripts call.
    static const kit::Method methods[] = {
        {"new", lua_SocketManager_SocketManager_constructor},
        {"create", lua_SocketManager_SocketManager_create},
        {"init", lua_SocketManager_SocketManager_init},
        {"reconnect", lua_SocketManager_SocketManager_reconnect},
        {"addMessageToSendQueue", lua_SocketManager_SocketManager_addMessageToSendQueue},
        {"addIdMessageToSendQueue", lua_SocketManager_SocketManager_addIdMessageToSendQueue},
        {"addMessageToReceiveQueue", lua_SocketManager_SocketManager_addMessageToReceiveQueue},
        {"getAndRemoveMessageFromReceiveQueue", lua_SocketManager_SocketManager_getAndRemoveMessageFromReceiveQueue},
        {"getListener", lua_SocketManager_SocketManager_getListener},
        {"destroy", lua_SocketManager_SocketManager_destroy},
        {"setUnzip", lua_SocketManager_SocketManager_setUnzip},
    };
    // The manager is registered without a base class. The runtime type name goes along, so that
    // the C++ type can be tied to its script name.
    return registerType(L, kManagerType, "", methods, typeid(SocketManager).name());
}

int register_all_SocketListener(lua_State* L)
{
    static const kit::Method methods[] = {
        {"new", lua_SocketListener_SocketListener_constructor},
        {"setFuncID", lua_SocketListener_SocketListener_setFuncID},
        {"getFuncID", lua_SocketListener_SocketListener_getFuncID},
        {"setExtFuncID", lua_SocketListener_SocketListener_setExtFuncID},
        {"getExtFuncID", lua_SocketListener_SocketListener_getExtFuncID},
        {"dispatchResponseCallbacks", lua_SocketListener_SocketListener_dispatchResponseCallbacks},
        {"callbackLua", lua_SocketListener_SocketListener_callbackLua},
        {"onOpen", lua_SocketListener_SocketListener_onOpen},
        {"onReconnectOpen", lua_SocketListener_SocketListener_onReconnectOpen},
        {"onReceiveNewData", lua_SocketListener_SocketListener_onReceiveNewData},
        {"onReceiveHeartBeat", lua_SocketListener_SocketListener_onReceiveHeartBeat},
        {"onError", lua_SocketListener_SocketListener_onError},
        {"onReconnectError", lua_SocketListener_SocketListener_onReconnectError},
        {"onClose", lua_SocketListener_SocketListener_onClose},
    };
    // The base has to be registered under this name for a listener to inherit the
    // reference-counting methods in scripts.
    return registerType(L, kListenerType, "fw.Ref", methods, typeid(SocketListener).name());
}

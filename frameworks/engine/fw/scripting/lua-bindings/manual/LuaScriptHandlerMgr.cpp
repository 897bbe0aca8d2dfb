/*
 * Keeps a map from an engine object's raw address to its list of (event type, handler id) pairs,
 * where each id stands for a reference to a script function held in the Lua state. Scripts reach
 * the map through the four bound functions at the end, which check their arguments, turn a Lua
 * function into an id and pass it on. Removing a pair also releases its reference through the Lua
 * engine. The map never retains the objects it names, so an entry must be removed when its object
 * dies, or the next object at that address inherits it. The call-func action relies on the same
 * map to find its script function when it is cloned.
 */
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaPlainClass.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw {

namespace {
ScriptHandlerMgr* s_scriptHandlerMgr = nullptr;

// Handler references live in the Lua engine's state; without an engine there
// is no reference to drop.
void dropFunctionReference(int handler)
{
    if (LuaEngine* engine = LuaEngine::peekInstance()) {
        engine->removeScriptHandler(handler);
    }
}
} // namespace

// ---------------------------------------------------------------- registry

ScriptHandlerMgr* ScriptHandlerMgr::getInstance()
{
    // Created on first use, also after destroyInstance, and then starts empty. The nothrow new
    // means the result can be null, which clone() allows for.
    if (!s_scriptHandlerMgr) {
        s_scriptHandlerMgr = new (std::nothrow) ScriptHandlerMgr();
    }
    return s_scriptHandlerMgr;
}

void ScriptHandlerMgr::destroyInstance()
{
    delete s_scriptHandlerMgr;
    s_scriptHandlerMgr = nullptr;
}

void ScriptHandlerMgr::addObjectHandler(void* object, int handler, HandlerType handlerType)
{
    if (!object) {
        return;
    }
    // Removing first drops the old reference and keeps one pair per type for handlers added here.
    // Because the old id is released before the new one is stored, the handler passed in must be a
    // fresh reference, not the one already registered.
    removeObjectHandler(object, handlerType);

    VecHandlerPairs pairs;
    auto found = _mapObjectHandlers.find(object);
    if (found != _mapObjectHandlers.end()) {
        pairs = found->second;
    }
    // With pairs (2, 5) and (40, 7), adding handler 9 for type 2 gives (40, 7) and (2, 9). The
    // position matters because addCustomHandler derives its next type from the last pair.
    pairs.emplace_back(handlerType, handler);
    _mapObjectHandlers[object] = std::move(pairs);
}

void ScriptHandlerMgr::setObjectHandler(void* object, int handler, HandlerType handlerType)
{
    if (handler == 0) {
        removeObjectHandler(object, handlerType);
    } else {
        addObjectHandler(object, handler, handlerType);
    }
}

void ScriptHandlerMgr::removeObjectHandler(void* object, HandlerType handlerType)
{
    if (!object || _mapObjectHandlers.empty()) {
        return;
    }
    auto found = _mapObjectHandlers.find(object);
    if (found == _mapObjectHandlers.end()) {
        return;
    }
    VecHandlerPairs& pairs = found->second;
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (it->first == handlerType) {
            // The id is copied out because erase invalidates the iterator, which is also why the
            // loop must end by returning. The object keeps its map entry even when its list
            // becomes empty.
            const int handler = it->second;
            // Out of the list before the reference is dropped, so the list is
            // whole whatever the engine does meanwhile.
            pairs.erase(it);
            dropFunctionReference(handler);
            return;
        }
    }
}

int ScriptHandlerMgr::getObjectHandler(void* object, HandlerType handlerType)
{
    if (!object || _mapObjectHandlers.empty()) {
        return 0;
    }
    auto found = _mapObjectHandlers.find(object);
    if (found == _mapObjectHandlers.end()) {
        return 0;
    }
    for (const HandlerPair& pair : found->second) {
        if (pair.first == handlerType) {
            return pair.second;
        }
    }
    // Zero means "no handler" throughout: setObjectHandler and clone() both test for it.
    return 0;
}

void ScriptHandlerMgr::removeObjectAllHandlers(void* object)
{
    if (!object || _mapObjectHandlers.empty()) {
        return;
    }
    auto found = _mapObjectHandlers.find(object);
    if (found == _mapObjectHandlers.end()) {
        return;
    }
    // Taken out of the map before any reference is dropped, so nothing that
    // runs meanwhile sees half an entry.
    VecHandlerPairs pairs = std::move(found->second);
    _mapObjectHandlers.erase(found);
    for (const HandlerPair& pair : pairs) {
        dropFunctionReference(pair.second);
    }
}

ScriptHandlerMgr::HandlerType ScriptHandlerMgr::addCustomHandler(void* object, int handler)
{
    HandlerType type = HandlerType::EVENT_CUSTOM_BEGAN;
    // A null object gets 10000 back as well, but nothing is stored for it.
    if (!object) {
        return type;
    }
    VecHandlerPairs& pairs = _mapObjectHandlers[object];
    // The list is empty when operator[] has just created the entry or when removeObjectHandler
    // took its last pair; numbering then starts at 10000. After a last pair of type 10000 the next
    // is 10001.
    if (!pairs.empty()) {
        type = static_cast<HandlerType>(static_cast<int>(pairs.back().first) + 1);
    }
    pairs.emplace_back(type, handler);
    return type;
}

// ---------------------------------------------------------------- LuaCallFunc

LuaCallFunc::~LuaCallFunc()
{
    // A copy that never reached a script has no Lua id, so its death is not
    // reported to the engine; its handler would outlive it and pass to the
    // next object at this address.
    if (s_scriptHandlerMgr) {
        // The static pointer is read directly because getInstance would build a new registry for
        // an action that dies after destroyInstance.
        s_scriptHandlerMgr->removeObjectAllHandlers(this);
    }
}

LuaCallFunc* LuaCallFunc::create(const Callback& func)
{
    return createInitialized<LuaCallFunc>(&LuaCallFunc::initWithCallback, func);
}

bool LuaCallFunc::initWithCallback(const Callback& func)
{
    _functionLua = func;
    return true;
}

void LuaCallFunc::execute()
{
    if (_functionLua) {
        // The action goes out as the same address that keys its handlers, so the callback can look
        // up its CALL_FUNC handler with it.
        _functionLua(static_cast<void*>(this), _target);
    } else {
        CallFuncN::execute();
    }
}

LuaCallFunc* LuaCallFunc::clone() const
{
    // The map is keyed by non-const void pointers; the cast serves only that lookup and the action
    // is not changed.
    auto* self = const_cast<LuaCallFunc*>(this);
    ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
    const int handler = mgr ? mgr->getObjectHandler(self, ScriptHandlerMgr::HandlerType::CALL_FUNC) : 0;
    if (handler == 0) {
        return nullptr;
    }

    auto* ret = new (std::nothrow) LuaCallFunc();
    if (!ret) {
        return nullptr;
    }
    if (_functionLua) {
        ret->initWithCallback(_functionLua);
    }
    ret->autorelease();

    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    // The copy needs an id of its own: each action's destructor releases its own handlers, so a
    // shared id would be dropped while the other action still used it. Without an engine, or when
    // no positive id comes back, the copy is returned with no handler.
    const int newHandler = engine ? engine->reallocateScriptHandler(handler) : 0;
    if (newHandler > 0) {
        // The manager cannot be null here, since a null one gives handler 0 and returns earlier.
        mgr->addObjectHandler(ret, newHandler, ScriptHandlerMgr::HandlerType::CALL_FUNC);
    }
    return ret;
}

} // namespace fw

// ---------------------------------------------------------------- Lua binding

using fw::ScriptHandlerMgr;

namespace {

// A script's number as a handler type; false for a number with no int form.
bool toHandlerType(lua_State* L, int index, ScriptHandlerMgr::HandlerType* out)
{
    const double value = tolua_tonumber(L, index, 0);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // The check must come before the cast, as converting an out-of-range double to int is
    // undefined. Fractions are cut toward zero: 40.9 becomes 40.
    if (!(value >= -2147483648.0 && value < 2147483648.0)) {
        return false;
    }
    *out = static_cast<ScriptHandlerMgr::HandlerType>(static_cast<int>(std::trunc(value)));
    return true;
}

// The handler type at index; a number with no int form raises tolua++'s error
// with the failure text (the call does not return then).
ScriptHandlerMgr::HandlerType handlerTypeArgument(lua_State* L, int index, const char* failure)
{
    ScriptHandlerMgr::HandlerType type{};
    if (!toHandlerType(L, index, &type)) {
        // A failure text starting with "#f" makes tolua_error build its message from this record,
        // naming the argument's index and the expected type.
        tolua_Error err;
        err.index = index;
        err.array = 0;
        err.type = "HandlerType";
        tolua_error(L, failure, &err);
    }
    return type;
}

// The manager a method is called on; raises when the user data holds none.
ScriptHandlerMgr* managerSelf(lua_State* L, const char* binding)
{
    auto* self = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        char text[160];
        // This text does not start with "#", so tolua_error uses it as it is and needs no error
        // record. snprintf cuts it to fit the buffer.
        std::snprintf(text, sizeof text, "invalid 'scriptHanlderMgr' in function '%s'\n", binding);
        tolua_error(L, text, nullptr);
    }
    return self;
}

int tolua_Fw_ScriptHandlerMgr_getInstance00(lua_State* L)
{
    fw::luamanual::requireStaticArguments(L, "ScriptHandlerMgr", "", "#ferror in function 'getInstance'.");
    // Pushing the pointer this way leaves ownership in C++, so Lua's garbage collector does not
    // delete the registry.
    tolua_pushusertype(L, ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
    return 1;
}

int tolua_Fw_ScriptHandlerMgr_registerScriptHandler00(lua_State* L)
{
    tolua_Error tolua_err;
    // Expected arguments are the manager, the object, the function and the type, with nothing
    // after them. The checks stop at the first failure, so tolua_err describes that argument.
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &tolua_err) ||
        !tolua_isusertype(L, 2, "fw.Ref", 0, &tolua_err) || !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &tolua_err) ||
        !tolua_isnumber(L, 4, 0, &tolua_err) || !tolua_isnoobj(L, 5, &tolua_err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &tolua_err);
        return 0;
    }
    ScriptHandlerMgr* self = managerSelf(L, "tolua_Fw_ScriptHandlerMgr_registerScriptHandler00");
    // The type is converted before the function reference is taken: a bad number raises a Lua
    // error and leaves this function, and a reference taken earlier would then have no owner.
    const ScriptHandlerMgr::HandlerType type =
        handlerTypeArgument(L, 4, "#ferror in function 'registerScriptHandler'.");
    void* object = tolua_tousertype(L, 2, nullptr);
    const int handler = toluafix_ref_function(L, 3, 0);
    if (object) {
        self->addObjectHandler(object, handler, type);
    } else {
        // Nothing can ever name this reference: let the function go.
        toluafix_remove_function_by_refid(L, handler);
    }
    return 1;
}

int tolua_Fw_ScriptHandlerMgr_unregisterScriptHandler00(lua_State* L)
{
    tolua_Error tolua_err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &tolua_err) ||
        !tolua_isusertype(L, 2, "fw.Ref", 0, &tolua_err) || !tolua_isnumber(L, 3, 0, &tolua_err) ||
        !tolua_isnoobj(L, 4, &tolua_err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &tolua_err);
        return 0;
    }
    ScriptHandlerMgr* self = managerSelf(L, "tolua_Fw_ScriptHandlerMgr_unregisterScriptHandler00");
    const ScriptHandlerMgr::HandlerType type =
        handlerTypeArgument(L, 3, "#ferror in function 'unregisterScriptHandler'.");
    // The object pointer may be null even after the type check; removeObjectHandler ignores it.
    self->removeObjectHandler(tolua_tousertype(L, 2, nullptr), type);
    return 1;
}

int tolua_Fw_ScriptHandlerMgr_removeObjectAllHandlers00(lua_State* L)
{
    tolua_Error tolua_err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &tolua_err) ||
        !tolua_isusertype(L, 2, "fw.Ref", 0, &tolua_err) || !tolua_isnoobj(L, 3, &tolua_err)) {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &tolua_err);
        return 0;
    }
    ScriptHandlerMgr* self = managerSelf(L, "tolua_Fw_ScriptHandlerMgr_removeObjectAllHandlers00");
    self->removeObjectAllHandlers(tolua_tousertype(L, 2, nullptr));
    return 1;
}

} // namespace

int register_script_handler_mgr(lua_State* L)
{
    fw::luabind::openModule(L, nullptr);
    // Only makes the type name known to tolua++; no methods are attached to it here.
    tolua_usertype(L, "ScheduleHandlerDelegate");
    fw::luabind::registerClassTable(
        L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr,
        {
            {"getInstance", tolua_Fw_ScriptHandlerMgr_getInstance00},
            {"registerScriptHandler", tolua_Fw_ScriptHandlerMgr_registerScriptHandler00},
            {"unregisterScriptHandler", tolua_Fw_ScriptHandlerMgr_unregisterScriptHandler00},
            {"removeObjectAllHandlers", tolua_Fw_ScriptHandlerMgr_removeObjectAllHandlers00},
        });
    fw::luabind::closeModule(L, nullptr);
    return 0;
}

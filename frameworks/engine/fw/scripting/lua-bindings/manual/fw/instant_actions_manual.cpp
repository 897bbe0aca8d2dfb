// The hand-written creator of fw.CallFunc (auto/data/instant_actions.txt):
// the call-function action whose function is a Lua function, with an
// optional table of data.
#include <cstdint>
#include <memory>

#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The Lua engine when its state is L: the one whose registry a value of L
// was kept in and whose stack calls L's functions.
LuaEngine* engineOf(lua_State* L)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    return engine && engine->getLuaStack() && engine->getLuaStack()->getLuaState() == L ? engine : nullptr;
}

// The value a script gave a call-function action, kept in the Lua registry
// for as long as any copy of the action's function lives (the action, its
// clones, the clones' clones), so that every run finds it. Its key is never
// reused in the process, so it can never name another value, even in a
// state made later at the same address.
class CallFuncData {
public:
    // Keeps the value at the index.
    CallFuncData(lua_State* L, int index) : _state(L), _key(static_cast<lua_Number>(++s_lastKey))
    {
        pushTable(L);
        lua_pushnumber(L, _key);
        lua_pushvalue(L, index);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    ~CallFuncData()
    {
        // A state that is gone took the value with it.
        if (engineOf(_state)) {
            pushTable(_state);
            lua_pushnumber(_state, _key);
            lua_pushnil(_state);
            lua_rawset(_state, -3);
            lua_pop(_state, 1);
        }
    }
    CallFuncData(const CallFuncData&) = delete;
    CallFuncData& operator=(const CallFuncData&) = delete;

    // Pushes the value (nil when it is gone).
    void push(lua_State* L) const
    {
        pushTable(L);
        lua_pushnumber(L, _key);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }

private:
    static void pushTable(lua_State* L)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, "fw.CallFunc.data");
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, LUA_REGISTRYINDEX, "fw.CallFunc.data");
        }
    }

    // Whole numbers stay exact in a Lua number up to 2^53.
    static inline uint64_t s_lastKey = 0;
    lua_State* _state;
    lua_Number _key;
};

// The function of a call-function action made by a script. The action that
// runs it passes itself, so each copy of the action calls its own reference
// to the script function (a clone's reference stays valid when the first
// action is gone).
void callScript(lua_State* L, const std::shared_ptr<CallFuncData>& data, void* action, Node* target)
{
    LuaEngine* engine = engineOf(L);
    if (!engine) {
        return;
    }
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(action, HandlerType::CALL_FUNC);
    if (handler == 0) {
        return;
    }
    LuaStack* stack = engine->getLuaStack();
    if (target) {
        stack->pushObject(target, "fw.Node");
    } else {
        stack->pushNil();
    }
    int numArgs = 1;
    if (data) {
        // Only a table is handed on.
        data->push(L);
        if (lua_istable(L, -1)) {
            numArgs = 2;
        } else {
            lua_pop(L, 1);
        }
    }
    stack->executeFunctionByHandler(handler, numArgs);
    stack->clean();
}

int lua_fw_CallFunc_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        return luabind::wrongCount(L, "fw.CallFunc:create", argc, 1, luabind::kLineEnd);
    }
    std::shared_ptr<CallFuncData> data;
    if (argc == 2) {
        data = std::make_shared<CallFuncData>(L, 3);
    }
    LuaCallFunc* action =
        LuaCallFunc::create([L, data](void* self, Node* target) { callScript(L, data, self, target); });
    if (!action) {
        lua_pushnil(L);
        return 1;
    }
    if (const int handler = toluafix_ref_function(L, 2, 0)) {
        ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<void*>(action), handler, HandlerType::CALL_FUNC);
    }
    object_to_luaval<CallFunc>(L, "fw.CallFunc", action);
    return 1;
}

} // namespace

TableRows instantActionsRows()
{
    return oneMethodRows<lua_fw_CallFunc_create>("fw.CallFunc", "create");
}

} // namespace fw::luamanual

// Script functions that native code calls back later, which the fw.utils
// table, the console and the texture cache share: the script engine's stack
// that delivers such calls, a protected call under the scripts' traceback,
// and a function that answers one request once.
#pragma once

#include <thread>

#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// The script engine's stack when L is its state (or one of its coroutines),
// else null: answers that come later can only be delivered through it.
inline LuaStack* engineStackFor(lua_State* L)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    lua_State* main = stack ? stack->getLuaState() : nullptr;
    if (!main || lua_topointer(main, LUA_REGISTRYINDEX) != lua_topointer(L, LUA_REGISTRYINDEX)) {
        return nullptr;
    }
    return stack;
}

// Calls the function held under handler with the nargs values above it,
// protected, under the scripts' traceback; leaves L's stack as it found it
// minus those arguments.
inline void callHandler(lua_State* L, int handler, int nargs)
{
    const int top = lua_gettop(L) - nargs;
    lua_getglobal(L, "__G__TRACKBACK__");
    int traceback = 0;
    if (lua_isfunction(L, -1)) {
        lua_insert(L, top + 1);
        traceback = top + 1;
    } else {
        lua_pop(L, 1);
    }
    toluafix_push_function_by_refid(L, handler);
    if (lua_isfunction(L, -1)) {
        lua_insert(L, -(nargs + 1));
        lua_pcall(L, nargs, 0, traceback);
    }
    lua_settop(L, top);
}

// A script function given with a request that answers once, later, on the
// main thread. It is called at most once and released afterwards; a request
// dropped unanswered releases it when the last copy of its callback goes.
// Nothing is touched once the Lua state it came from is no longer the script
// engine's, nor from another thread.
class OneShotHandler {
public:
    OneShotHandler(lua_State* L, int lo) : _owner(std::this_thread::get_id())
    {
        _stack = engineStackFor(L);
        if (_stack) {
            _state = _stack->getLuaState();
            _handler = toluafix_ref_function(L, lo, 0);
        }
    }

    ~OneShotHandler() { release(); }

    OneShotHandler(const OneShotHandler&) = delete;
    OneShotHandler& operator=(const OneShotHandler&) = delete;

    // While set, an answer given at once is delivered on the binding's own
    // state (which may be a coroutine) rather than on the main state.
    void setCallingState(lua_State* L) { _callingState = L; }

    // Pushes the arguments with push (which returns their count), calls the
    // function and releases it.
    template <class Push>
    void answer(Push push)
    {
        if (!reachable()) {
            return;
        }
        lua_State* L = _callingState ? _callingState : _state;
        const int top = lua_gettop(L);
        callHandler(L, _handler, push(L));
        lua_settop(L, top);
        release();
    }

private:
    bool reachable() const
    {
        if (_handler == 0 || std::this_thread::get_id() != _owner) {
            return false;
        }
        LuaEngine* engine = LuaEngine::peekInstance();
        return engine && engine->getLuaStack() == _stack && _stack->getLuaState() == _state;
    }

    void release()
    {
        if (reachable()) {
            toluafix_remove_function_by_refid(_state, _handler);
        }
        _handler = 0;
    }

    std::thread::id _owner;
    LuaStack* _stack = nullptr;
    lua_State* _state = nullptr;
    lua_State* _callingState = nullptr;
    int _handler = 0;
};

} // namespace fw::luamanual

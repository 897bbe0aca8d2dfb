// The Lua host's hot paths: calling a script handler from native code, and
// pushing an object that already has its user data.
#include <benchmark/benchmark.h>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

class BenchObject : public fw::Ref {
public:
    BenchObject() = default;
};

fw::LuaStack* makeStack()
{
    fw::LuaStack* stack = fw::LuaStack::create();
    stack->retain();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return stack;
}

void BM_ExecuteFunctionByHandler(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    stack->executeString("function add(a, b) return a + b end");
    lua_getglobal(L, "add");
    int handler = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_settop(L, 0);
    for (auto _ : state) {
        stack->pushInt(20);
        stack->pushInt(22);
        benchmark::DoNotOptimize(stack->executeFunctionByHandler(handler, 2));
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
}
BENCHMARK(BM_ExecuteFunctionByHandler);

void BM_PushKnownObject(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, "fw.Ref");
    tolua_cclass(L, "Ref", "fw.Ref", "", nullptr);
    tolua_endmodule(L);
    auto* object = new BenchObject();
    stack->pushObject(object, "fw.Ref");
    lua_settop(L, 0);
    for (auto _ : state) {
        stack->pushObject(object, "fw.Ref");
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations());
    // Close the state before the object dies: no script engine is installed
    // to forward its death.
    stack->release();
    object->_luaID = 0;
    object->release();
}
BENCHMARK(BM_PushKnownObject);

} // namespace

BENCHMARK_MAIN();

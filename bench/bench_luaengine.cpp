// The Lua engine's event routing: one node event delivered to its script
// handler while the handler registry holds many objects (an ordered map keyed
// by address), and a lookup that finds no handler.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

using fw::ScriptHandlerMgr;

struct Registry {
    explicit Registry(int objects) : slots(static_cast<size_t>(objects))
    {
        engine = fw::LuaEngine::getInstance();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        lua_State* L = engine->getLuaStack()->getLuaState();
        engine->executeString("function onNode(event) return 1 end");
        lua_getglobal(L, "onNode");
        const int handler = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        // Every object names the same function; ids are only looked up.
        for (int& slot : slots) {
            ScriptHandlerMgr::getInstance()->addObjectHandler(&slot, handler, ScriptHandlerMgr::HandlerType::NODE);
        }
    }
    ~Registry()
    {
        ScriptHandlerMgr::destroyInstance();
        delete engine;
    }
    fw::LuaEngine* engine;
    std::vector<int> slots;
};

void BM_SendNodeEvent(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    int action = fw::kNodeOnEnter;
    fw::BasicScriptData data(&registry.slots[registry.slots.size() / 2], &action);
    fw::ScriptEvent event(fw::kNodeEvent, &data);
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.engine->sendEvent(&event));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendNodeEvent)->Arg(1)->Arg(10000);

void BM_SendEventWithoutHandler(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)));
    int action = fw::kNodeOnEnter;
    int stranger = 0;
    fw::BasicScriptData data(&stranger, &action);
    fw::ScriptEvent event(fw::kNodeEvent, &data);
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.engine->sendEvent(&event));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendEventWithoutHandler)->Arg(10000);

} // namespace

BENCHMARK_MAIN();

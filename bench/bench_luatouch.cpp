// A touch delivered to 100 one-by-one listeners made by a script, each with a
// Lua function for its beginning and its end: the dispatcher's callbacks hand
// the touch to the Lua engine, which finds the listener's function and calls
// it. One began and one ended per iteration (every listener claims the touch
// without swallowing it), so 200 script calls; allocations per dispatch are
// counted.
#include <benchmark/benchmark.h>

#include <string>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "AllocationCounter.h"
#include "base/AutoreleasePool.h"
#include "base/EventTouch.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace {

constexpr int kListeners = 100;

const char* const kScript = R"(
local dispatcher = fw.Director:getInstance():getEventDispatcher()
began, ended = 0, 0
for i = 1, 100 do
    local listener = fw.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function(touch, event) began = began + 1 return true end, 40)
    listener:registerScriptHandler(function(touch, event) ended = ended + 1 end, 42)
    dispatcher:addEventListenerWithFixedPriority(listener, i)
end
)";

void BM_TouchToScriptListeners(benchmark::State& state)
{
    fw::Director* director = fw::Director::getInstance();
    fw::LuaEngine* engine = fw::LuaEngine::getInstance();
    fw::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    if (engine->executeString(kScript) != 0) {
        state.SkipWithError("the script did not run");
        return;
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();

    fw::Touch touch;
    touch.setTouchInfo(0, 10.0f, 10.0f);
    fw::EventTouch began;
    began.setEventCode(fw::EventTouch::EventCode::BEGAN);
    began.addTouch(&touch);
    fw::EventTouch ended;
    ended.setEventCode(fw::EventTouch::EventCode::ENDED);
    ended.addTouch(&touch);
    fw::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    // The first touch pushes the touch and the events to Lua once.
    dispatcher->dispatchEvent(&began);
    dispatcher->dispatchEvent(&ended);

    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        dispatcher->dispatchEvent(&began);
        dispatcher->dispatchEvent(&ended);
        allocations += fw::bench::allocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * 2 * kListeners);
    state.counters["allocs/touch"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));

    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_getglobal(L, "ended");
    const long calls = static_cast<long>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (calls != (static_cast<long>(state.iterations()) + 1) * kListeners) {
        state.SkipWithError(("a script function was not reached: " + std::to_string(calls)).c_str());
    }

    director->end();
    director->mainLoop();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    fw::ScriptEngineManager::getInstance()->removeScriptEngine();
    fw::ScriptHandlerMgr::destroyInstance();
}
BENCHMARK(BM_TouchToScriptListeners)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

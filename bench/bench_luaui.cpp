// What the generated fwui bindings cost per call from a script: 10^6 calls
// of a widget's setter taking a point table, of an overloaded setter taking
// colour tables, of a setter taking an object, and of a getter whose result
// is a new table, on a widget whose class sits four levels below fw.Ref.
// Allocations per call are reported: converting an argument must not touch
// the heap.
#include <benchmark/benchmark.h>

#include "BenchLuaLoop.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"
#include "ui/Layout.h"

namespace {

constexpr int kCalls = 1000000;

// Runs loop (a chunk that makes kCalls calls on the global `layout` or
// `parameter`, with `point`, `colour` and `model` ready) once per iteration.
void runLoop(benchmark::State& state, const char* loop)
{
    fw::LuaStack* stack = fw::LuaStack::create();
    stack->retain();
    lua_State* L = stack->getLuaState();
    register_ui_module(L);
    fw::ui::Layout* layout = fw::ui::Layout::create();
    layout->retain();
    tolua_pushusertype(L, static_cast<fw::Ref*>(layout), "fwui.Layout");
    lua_setglobal(L, "layout");
    if (luaL_dostring(L, "point = {x = 0.25, y = 0.75}\n"
                         "colour, other = {r = 10, g = 20, b = 30}, {r = 40, g = 50, b = 60}\n"
                         "parameter = fwui.LinearLayoutParameter:create()\n"
                         "model = fwui.LinearLayoutParameter:create():setGravity(3)") != 0 ||
        luaL_loadstring(L, loop) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    fw::bench::runLuaLoop(state, L, lua_gettop(L), kCalls);
    stack->release();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    // The state is gone before the layout: nothing is left to hear of its death.
    layout->_luaID = 0;
    layout->release();
}

void BM_PointSetter(benchmark::State& state)
{
    runLoop(state, "local l, p = layout, point for i = 1, 1000000 do l:setPositionPercent(p) end");
}
BENCHMARK(BM_PointSetter)->Unit(benchmark::kMillisecond);

// The two-colour form is tried first; a single colour falls through to the
// second.
void BM_OverloadedColourSetter(benchmark::State& state)
{
    runLoop(state, "local l, c = layout, colour for i = 1, 1000000 do l:setBackGroundColor(c) end");
}
BENCHMARK(BM_OverloadedColourSetter)->Unit(benchmark::kMillisecond);

// An object argument, checked against its class through the base chain.
void BM_ObjectArgument(benchmark::State& state)
{
    runLoop(state, "local p, m = parameter, model for i = 1, 1000000 do p:copyProperties(m) end");
}
BENCHMARK(BM_ObjectArgument)->Unit(benchmark::kMillisecond);

void BM_PointGetter(benchmark::State& state)
{
    runLoop(state, "local l = layout for i = 1, 1000000 do local p = l:getWorldPosition() end");
}
BENCHMARK(BM_PointGetter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// What one call of a generated member binding costs with module fw fully
// registered: a script loop of 10^6 calls to a trivial getter, the same
// getter reached through a class that inherits it, and a getter whose object
// result is typed through the run-time type map. Allocations per call are
// reported, so that building a text on every lookup shows up as a number.
#include <benchmark/benchmark.h>

#include "2d/Node.h"
#include "BenchLuaLoop.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

constexpr int kCalls = 1000000;

// Runs loop (a chunk that makes kCalls calls on the global `node`) once per
// iteration.
void runLoop(benchmark::State& state, const char* luaType, const char* loop)
{
    fw::LuaStack* stack = fw::LuaStack::create();
    stack->retain();
    lua_State* L = stack->getLuaState();
    fw::Node* node = fw::Node::create();
    node->retain();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    // Raw push: the type may be one the node's own class is not (a class
    // that inherits getTag), and no id tables are involved.
    tolua_pushusertype(L, static_cast<fw::Ref*>(node), luaType);
    lua_setglobal(L, "node");
    if (luaL_loadstring(L, loop) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    fw::bench::runLuaLoop(state, L, lua_gettop(L), kCalls);
    stack->release();
    // The state is gone before the node: nothing is left to hear of its death.
    node->_luaID = 0;
    node->release();
}

void BM_TrivialMemberCall(benchmark::State& state)
{
    runLoop(state, "fw.Node", "local n, s = node, 0 for i = 1, 1000000 do s = s + n:getTag() end");
}
BENCHMARK(BM_TrivialMemberCall)->Unit(benchmark::kMillisecond);

// The same binding found through fw.ParallaxNode's base chain; its self check
// walks the inheritance table.
void BM_InheritedMemberCall(benchmark::State& state)
{
    runLoop(state, "fw.ParallaxNode", "local n, s = node, 0 for i = 1, 1000000 do s = s + n:getTag() end");
}
BENCHMARK(BM_InheritedMemberCall)->Unit(benchmark::kMillisecond);

// An object result: its Lua type is looked up by the run-time name of its
// class ("N2fw15EventDispatcherE", longer than a short-string buffer).
void BM_ObjectResultCall(benchmark::State& state)
{
    runLoop(state, "fw.Node", "local n = node for i = 1, 1000000 do local d = n:getEventDispatcher() end");
}
BENCHMARK(BM_ObjectResultCall)->Unit(benchmark::kMillisecond);

// The sprite game's update without the rest of its frame: 10,000 sprites of
// one texture, each moved by a script through fw.Node:setPosition, the
// method a sprite inherits. Time per sprite moved.
void BM_MoveSprites(benchmark::State& state)
{
    fw::LuaStack* stack = fw::LuaStack::create();
    stack->retain();
    lua_State* L = stack->getLuaState();
    const char* setUp = "sprites = {} "
                        "for i = 1, 10000 do local s = fw.Sprite:create() s:retain() sprites[i] = s end";
    const char* move = "local list = sprites for i = 1, #list do list[i]:setPosition(i * 0.5, i * 0.25) end";
    if (luaL_dostring(L, setUp) != 0 || luaL_loadstring(L, move) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        stack->release();
        return;
    }
    const int chunk = lua_gettop(L);
    long allocations = 0;
    for (auto _ : state) {
        lua_pushvalue(L, chunk);
        const long before = fw::bench::allocationCount();
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        allocations += fw::bench::allocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * 10000));
    luaL_dostring(L, "for i = 1, #sprites do sprites[i]:release() end sprites = nil");
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    stack->release();
}
BENCHMARK(BM_MoveSprites)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

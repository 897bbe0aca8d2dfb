// Scripts drawing through GL nodes on a headless context: a frame of a scene
// of 200 GL nodes, without draw handlers (one queued command and one handler
// lookup each) and with handlers that read their transform (one table of 16
// numbers each), and gl.bufferData handing GL 64k floats from a table. Heap
// allocations per frame and per call are reported; the Lua tables of the
// handlers live in Lua's own memory.
#include <benchmark/benchmark.h>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "AllocationCounter.h"
#include "BenchStage.h"
#include "base/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace {

constexpr int kNodes = 200;

// A director with a view on a headless context and the Lua engine installed.
class Stage : public fw::bench::BenchStage {
public:
    explicit Stage(benchmark::State& state) : BenchStage(state, Target::None)
    {
        if (!ready()) {
            return;
        }
        _engine = fw::LuaEngine::getInstance();
        fw::ScriptEngineManager::getInstance()->setScriptEngine(_engine);
    }
    ~Stage()
    {
        if (!ready()) {
            return;
        }
        // The scenes go, and their nodes' handlers with them, while the
        // engine is still there.
        end();
        fw::ScriptEngineManager::getInstance()->removeScriptEngine();
    }
    bool run(const char* code) { return _engine->executeString(code) == 0; }

private:
    fw::LuaEngine* _engine = nullptr;
};

void frames(benchmark::State& state, const char* script)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    if (!stage.run(script)) {
        state.SkipWithError("the script did not run");
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    // The first frames grow the queues and the handlers' memory.
    for (int i = 0; i < 3; ++i) {
        director->mainLoop();
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        director->mainLoop();
        allocations += fw::bench::allocationCount() - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["nodes"] = kNodes;
}

void BM_FrameOfGLNodesWithoutHandlers(benchmark::State& state)
{
    frames(state, R"(
        local scene = fw.Scene:create()
        for i = 1, 200 do scene:addChild(fw.GLNode:create()) end
        fw.Director:getInstance():runWithScene(scene)
    )");
}
BENCHMARK(BM_FrameOfGLNodesWithoutHandlers)->Unit(benchmark::kMicrosecond);

void BM_FrameOfGLNodesWithHandlers(benchmark::State& state)
{
    frames(state, R"(
        local scene = fw.Scene:create()
        drawn = 0
        for i = 1, 200 do
            local node = fw.GLNode:create()
            node:setPosition(i, i)
            node:registerScriptDrawHandler(function(transform, flags) drawn = drawn + transform[13] end)
            scene:addChild(node)
        end
        fw.Director:getInstance():runWithScene(scene)
    )");
}
BENCHMARK(BM_FrameOfGLNodesWithHandlers)->Unit(benchmark::kMicrosecond);

// gl.bufferData with 65,536 floats read from a table, 100 calls a chunk.
void BM_BufferData64kFloats(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    if (!stage.run(R"(
        values = {}
        for i = 1, 65536 do values[i] = i * 0.5 end
        buffer = gl._createBuffer()
        gl._bindBuffer(0x8892, buffer)
        function upload() for i = 1, 100 do gl.bufferData(0x8892, 65536, values, 0x88E8) end end
        upload()
    )")) {
        state.SkipWithError("the script did not run");
        return;
    }
    lua_State* L = fw::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    long allocations = 0;
    for (auto _ : state) {
        lua_getglobal(L, "upload");
        const long before = fw::bench::allocationCount();
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        allocations += fw::bench::allocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetBytesProcessed(state.iterations() * 100 * 65536 * 4);
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * 100));
}
BENCHMARK(BM_BufferData64kFloats)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

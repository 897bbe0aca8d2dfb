// Scripts drawing through GL nodes on a headless context: a frame of a scene
// of 200 GL nodes, without draw handlers (one queued command and one handler
// lookup each) and with handlers that read their transform (one table of 16
// numbers each), and gl.bufferData handing GL 64k floats from a table. Heap
// allocations per frame and per call are reported; the Lua tables of the
// handlers live in Lua's own memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "2d/Director.h"
#include "2d/Scene.h"
#include "AllocationCounter.h"
#include "BenchGLView.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "platform/linux-host/GLContext.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace {

constexpr int kNodes = 200;

// A director with a view on a headless context and the Lua engine installed.
class Stage {
public:
    explicit Stage(benchmark::State& state)
    {
        std::string why;
        _context = fw::host::GLContext::createHeadless(&why);
        if (!_context || !_context->makeCurrent()) {
            state.SkipWithError(("no headless GL context: " + why).c_str());
            _context.reset();
            return;
        }
        auto* view = new fw::bench::BenchGLView(_context.get());
        fw::Director::getInstance()->setOpenGLView(view);
        view->release();
        _engine = fw::LuaEngine::getInstance();
        fw::ScriptEngineManager::getInstance()->setScriptEngine(_engine);
    }
    ~Stage()
    {
        if (!_context) {
            return;
        }
        fw::Director::getInstance()->end();
        fw::Director::getInstance()->mainLoop();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        fw::ScriptEngineManager::getInstance()->removeScriptEngine();
    }
    bool ready() const { return _context != nullptr; }
    bool run(const char* code) { return _engine->executeString(code) == 0; }

private:
    std::unique_ptr<fw::host::GLContext> _context;
    fw::LuaEngine* _engine = nullptr;
};

void frames(benchmark::State& state, const char* script)
{
    Stage stage(state);
    if (!stage.ready()) {
        for (auto _ : state) {
        }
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
        for (auto _ : state) {
        }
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

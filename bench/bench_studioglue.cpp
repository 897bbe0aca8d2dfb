// The studio's game glue: cutting the game server's frames out of the
// receive ring (small and near-largest frames, allocations per frame), and
// the longest battle-result poll while the worker is busy; and the scripts'
// data encoder sealing and opening 1 MB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "2d/core/Director.h"
#include "AllocationCounter.h"
#include "CommunicationDataEncodeClass.h"
#include "SocketFrameBuffer.h"
#include "base/Scheduler.h"
#include "battle/BattleLogicCalc.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

// Builds one wire frame: a four-byte length, lowest byte first, then that many filler bytes. The
// length counts the payload only, not itself. For a size of 800,000 (0x0C3500) the header bytes
// are 00 35 0C 00.
std::string framed(size_t size)
{
    std::string out(4 + size, 'p');
    for (int i = 0; i < 4; ++i) {
        out[static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i) & 0xFF);
    }
    return out;
}

// Frames of state.range(0) bytes, state.range(1) of them per pass, fed in
// the receive thread's 1,024-byte reads.
void BM_FrameExtraction(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    const auto count = static_cast<size_t>(state.range(1));
    std::string stream;
    // Reserves the whole pass up front: 68 x 100,000 = 6,800,000 bytes for the small frames, and
    // 800,004,000 for the large ones, so that run needs about 800 MB of memory.
    stream.reserve((4 + size) * count);
    for (size_t i = 0; i < count; ++i) {
        stream += framed(size);
    }
    SocketFrameBuffer ring;
    std::string payload;
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min<size_t>(1024, stream.size() - at);
            // Advances by what append returns, not by n, so bytes the ring did not take are
            // offered again once the complete frames have been drained. Reads ignore frame
            // borders: with 68-byte frames the first 1,024 bytes hold 15 whole frames and just the
            // header of the 16th, which has to wait in the ring for the next read.
            at += ring.append(stream.data() + at, n);
            while (ring.extract(payload) == SocketFrameBuffer::Result::Data) {
                // The receive thread moves each payload on to the listener,
                // so the next one gets storage of its own.
                std::string handed = std::move(payload);
                benchmark::DoNotOptimize(handed.data());
                ++frames;
            }
        }
        allocations += fw::bench::allocationCount() - before;
    }
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
}
BENCHMARK(BM_FrameExtraction)->Args({64, 100000})->Args({800000, 1000})->Unit(benchmark::kMillisecond);

// checkResult polled as a frame would while the worker computes and files
// results: the longest single poll, in microseconds.
void BM_CheckResultWhileBusy(benchmark::State& state)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "battlebench.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string, and it
    // holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern;
    fs::create_directories(folder / "ComBattle");
    // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
    // and closed before any request can need it.
    std::ofstream(folder / "ComBattle" / "ThreadCalc.lua")
        << "function logic_init(s) return s end\n"
           "function logic_calc(s) local t = 0 for i = 1, 20000 do t = t + i % 7 end return tostring(t) end\n";
    fw::Director::getInstance();
    fw::LuaEngine* engine = fw::LuaEngine::getInstance();
    fw::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // The search paths belong to a shared instance, so they are kept here and put back at the end.
    const auto savedPaths = fw::FileUtils::getInstance()->getSearchPaths();
    fw::FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
    engine->executeString("battleResults = 0 function battleDone() battleResults = battleResults + 1 end");
    lua_State* L = engine->getLuaStack()->getLuaState();

    auto* worker = new BattleLogicCalc();
    double longest = 0.0;
    double total = 0.0;
    long polls = 0;
    for (auto _ : state) {
        constexpr int kRequests = 200;
        for (int i = 0; i < kRequests; ++i) {
            lua_getglobal(L, "battleDone");
            worker->calc("x", toluafix_ref_function(L, lua_gettop(L), 0));
            // Drops the function pushed by lua_getglobal; otherwise the Lua stack would grow by
            // one for each of the 200 requests.
            lua_pop(L, 1);
        }
        // Has to come before the polling loop: a count of 200 left from the previous iteration
        // would end the loop after one poll, and clearing it midway would keep it from ever
        // reaching kRequests.
        engine->executeString("battleResults = 0");
        for (;;) {
            const auto t0 = std::chrono::steady_clock::now();
            worker->checkResult();
            const auto t1 = std::chrono::steady_clock::now();
            // Only checkResult lies between the two clock readings; reading the counter back from
            // Lua is left out of the poll times.
            const double took = std::chrono::duration<double, std::micro>(t1 - t0).count();
            longest = std::max(longest, took);
            total += took;
            ++polls;
            lua_getglobal(L, "battleResults");
            const auto done = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
            if (done == kRequests) {
                break;
            }
        }
    }
    worker->release();
    // Updates the scheduler until no instance is left, so the search paths and the folder holding
    // the script change only after that.
    while (BattleLogicCalc::liveCount() != 0) {
        fw::Director::getInstance()->getScheduler()->update(0.0f);
    }
    state.counters["longest_poll_us"] = longest;
    state.counters["mean_poll_us"] = polls ? total / static_cast<double>(polls) : 0.0;
    state.counters["polls"] = static_cast<double>(polls);
    fw::FileUtils::getInstance()->setSearchPaths(savedPaths);
    fs::remove_all(folder);
}
BENCHMARK(BM_CheckResultWhileBusy)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 MB of text under a 16-byte key: sealing (scramble and Base64 with line
// breaks) and opening the sealed text again.
std::string megabyte()
{
    std::string text(1 << 20, ' ');
    for (size_t i = 0; i < text.size(); ++i) {
        // Yields codes 33 to 122, '!' to 'z', so the text has no zero bytes or spaces. At i = 13,
        // 91 % 90 is 1, giving '"'; the pattern repeats every 90 characters.
        text[i] = static_cast<char>('!' + i * 7 % 90);
    }
    return text;
}

void BM_DataEncoderSeal(benchmark::State& state)
{
    CommunicationDataEncodeClass encoder;
    encoder.SetKey("0123456789abcdef");
    const std::string text = megabyte();
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.EncryptDataAndBase64(text.data(), text.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DataEncoderSeal)->Unit(benchmark::kMillisecond);

void BM_DataEncoderOpen(benchmark::State& state)
{
    CommunicationDataEncodeClass encoder;
    encoder.SetKey("0123456789abcdef");
    const std::string text = megabyte();
    // Sealed once before the loop, so only the opening is timed.
    const std::string sealed = encoder.EncryptDataAndBase64(text.data(), text.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.DecryptDataWithBase64(sealed.c_str()));
    }
    // Counts the plain text's bytes rather than the longer sealed ones, which keeps the rate
    // comparable with sealing.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DataEncoderOpen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

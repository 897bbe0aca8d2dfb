// The audio engine on OpenAL's null device: how long a sound takes from
// play2d to "playing" (cached, uncached, streamed), how long the main thread
// stalls when a file still decoding is stopped or uncached, the CPU that
// eight streams cost, the memory a ten-minute streamed track holds, and the
// allocations of the engine's update pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/core/Director.h"
#include "AllocationCounter.h"
#include "SoundFiles.h"
#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"

namespace {

using fw::experimental::AudioEngine;
using State = AudioEngine::AudioState;

const bool kNullDevice = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    fw::setLogSink([](const char*, size_t) {});
    return true;
}();

fw::test::ScratchFolder& folder()
{
    static fw::test::ScratchFolder f;
    return f;
}

void pump()
{
    fw::Director::getInstance()->getScheduler()->update(0.05f);
}

template <class Pred>
void pumpUntil(Pred done)
{
    while (!done()) {
        pump();
        std::this_thread::yield();
    }
}

// Written once per run.
const std::string& soundFile(const std::string& name, const fw::test::SoundSpec& spec)
{
    static std::vector<std::pair<std::string, std::string>> made;
    for (auto& entry : made) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    std::string path = folder().path(name);
    fw::test::writeSound(path, spec);
    made.emplace_back(name, path);
    return made.back().second;
}

// 1 MiB of PCM: 262,144 stereo 16-bit frames, held whole.
const std::string& wholeWav()
{
    fw::test::SoundSpec spec;
    spec.channels = 2;
    spec.frames = 262144;
    return soundFile("whole.wav", spec);
}

// About 10 MB of Ogg Vorbis (streamed): twenty minutes of the writer's
// simple tone.
const std::string& bigOgg()
{
    fw::test::SoundSpec spec;
    spec.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    spec.channels = 2;
    spec.frames = 44100u * 60u * 20u;
    return soundFile("big.ogg", spec);
}

// Ten minutes of 44.1 kHz stereo PCM (about 106 MB), streamed.
const std::string& tenMinutes()
{
    fw::test::SoundSpec spec;
    spec.channels = 2;
    spec.frames = 44100u * 600u;
    return soundFile("ten-minutes.wav", spec);
}

long rssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

void stopAndFree(int id)
{
    AudioEngine::stop(id);
    pump();
    pump();
}

enum Source { CACHED_WAV, UNCACHED_WAV, UNCACHED_OGG };

void BM_PlayToPlaying(benchmark::State& state)
{
    const Source source = static_cast<Source>(state.range(0));
    const std::string& path = source == UNCACHED_OGG ? bigOgg() : wholeWav();
    AudioEngine::lazyInit();
    if (source == CACHED_WAV) {
        bool loaded = false;
        AudioEngine::preload(path, [&](bool) { loaded = true; });
        pumpUntil([&] { return loaded; });
    }
    for (auto _ : state) {
        if (source != CACHED_WAV) {
            state.PauseTiming();
            AudioEngine::uncache(path);
            state.ResumeTiming();
        }
        int id = AudioEngine::play2d(path, true);
        pumpUntil([&] { return AudioEngine::getState(id) == State::PLAYING; });
        state.PauseTiming();
        stopAndFree(id);
        state.ResumeTiming();
    }
    AudioEngine::end();
}
BENCHMARK(BM_PlayToPlaying)
    ->ArgName("cached_wav0_uncached_wav1_ogg2")
    ->Arg(CACHED_WAV)
    ->Arg(UNCACHED_WAV)
    ->Arg(UNCACHED_OGG)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The main thread's wait in stop (arg 0) or uncache (arg 1) right after
// play2d of a 1 MiB file whose load has just been queued.
void BM_StallWhileDecoding(benchmark::State& state)
{
    const bool uncache = state.range(0) == 1;
    const std::string& path = wholeWav();
    AudioEngine::lazyInit();
    for (auto _ : state) {
        state.PauseTiming();
        AudioEngine::uncache(path);
        pump();
        pump();
        int id = AudioEngine::play2d(path, true);
        state.ResumeTiming();
        if (uncache) {
            AudioEngine::uncache(path);
        } else {
            AudioEngine::stop(id);
        }
    }
    AudioEngine::end();
}
BENCHMARK(BM_StallWhileDecoding)
    ->ArgName("stop0_uncache1")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Process CPU per wall-clock second with N looping streams (the null
// device's mixing included); arg 0 is the idle engine.
void BM_StreamsCpu(benchmark::State& state)
{
    const int streams = static_cast<int>(state.range(0));
    AudioEngine::lazyInit();
    std::vector<int> ids;
    for (int i = 0; i < streams; ++i) {
        fw::test::SoundSpec spec;
        spec.channels = 2;
        spec.frames = 44100u * 10u;
        int id = AudioEngine::play2d(soundFile("stream" + std::to_string(i) + ".wav", spec), true);
        ids.push_back(id);
        pumpUntil([&] { return AudioEngine::getState(id) == State::PLAYING; });
    }
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const std::clock_t c0 = std::clock();
        const auto w0 = std::chrono::steady_clock::now();
        for (int tick = 0; tick < 20; ++tick) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    state.counters["cpu_per_wall"] = wall > 0.0 ? cpu / wall : 0.0;
    AudioEngine::end();
}
BENCHMARK(BM_StreamsCpu)->Arg(0)->Arg(8)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a ten-minute streamed track adds to the process's resident memory
// while it plays, against its 106 MB of PCM.
void BM_StreamedTrackRss(benchmark::State& state)
{
    const std::string& path = tenMinutes();
    AudioEngine::lazyInit();
    long added = 0;
    for (auto _ : state) {
        const long before = rssKiB();
        int id = AudioEngine::play2d(path, true);
        pumpUntil([&] { return AudioEngine::getState(id) == State::PLAYING; });
        for (int tick = 0; tick < 100; ++tick) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        added = rssKiB() - before;
        stopAndFree(id);
    }
    state.counters["rss_added_kib"] = static_cast<double>(added);
    AudioEngine::end();
}
BENCHMARK(BM_StreamedTrackRss)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One update pass of the engine with 24 sounds playing: time and allocations.
void BM_UpdatePass(benchmark::State& state)
{
    const std::string& path = wholeWav();
    AudioEngine::lazyInit();
    for (int i = 0; i < AudioEngine::MAX_INSTANCES; ++i) {
        int id = AudioEngine::play2d(path, true);
        pumpUntil([&] { return AudioEngine::getState(id) == State::PLAYING; });
    }
    auto* engine = AudioEngine::getPlaybackEngine();
    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        engine->update(0.05f);
    }
    state.counters["allocs_per_pass"] =
        static_cast<double>(fw::bench::allocationCount() - before) / static_cast<double>(state.iterations());
    AudioEngine::end();
}
BENCHMARK(BM_UpdatePass);

} // namespace

BENCHMARK_MAIN();

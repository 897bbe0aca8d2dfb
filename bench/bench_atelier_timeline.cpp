// Timelines of binary layout files through the timeline cache: the first
// request reads and builds the file's action, every later one only clones it.
// One iteration is 1,000 requests of a cached file of 20 timelines of 30
// frames; the file is read once, so the figure is the cost of 1,000 clones.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "platform/FileUtils.h"

namespace {

constexpr int kRequests = 1000;
constexpr int kTimelines = 20;
constexpr int kFrames = 30;

std::vector<uint8_t> animatedLayout()
{
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<atelier::TimelineTable>> timelines;
    for (int t = 0; t < kTimelines; ++t) {
        std::vector<flatbuffers::Offset<atelier::TimelineFrameTable>> frames;
        for (int f = 0; f < kFrames; ++f) {
            atelier::PointStruct value(static_cast<float>(f), static_cast<float>(t));
            auto frame = atelier::CreatePointFrameTable(b, f * 2, true, &value);
            atelier::TimelineFrameTableBuilder entry(b);
            entry.add_point_frame(frame);
            frames.push_back(entry.Finish());
        }
        timelines.push_back(atelier::CreateTimelineTableDirect(b, "Position", t, &frames));
    }
    auto action = atelier::CreateTimelineActionTableDirect(b, kFrames * 2, 1.0f, &timelines);
    std::vector<flatbuffers::Offset<flatbuffers::String>> none;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "1", &none, &none, 0, action, &animations));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

void BM_AtelierTimelineCachedRequests(benchmark::State& state)
{
    char pattern[] = "/tmp/fw_bench_timeline_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string file = folder + "/walk.atb";
    const std::vector<uint8_t> bytes = animatedLayout();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    auto* cache = atelier::timeline::ActionTimelineCache::getInstance();
    // The first request reads the file; it is then removed, so every request
    // timed below can only be served from the cache.
    benchmark::DoNotOptimize(cache->createActionWithFlatBuffersFile(file));
    std::filesystem::remove_all(folder);
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        for (int i = 0; i < kRequests; ++i) {
            auto* action = cache->createActionWithFlatBuffersFile(file);
            if (!action) {
                state.SkipWithError("a cached request failed");
                break;
            }
            benchmark::DoNotOptimize(action);
        }
        allocations = fw::bench::allocationCount() - before;
        state.PauseTiming();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    atelier::timeline::ActionTimelineCache::destroyInstance();
    state.counters["requests"] = kRequests;
    state.counters["allocations_per_request"] = static_cast<double>(allocations) / kRequests;
}
BENCHMARK(BM_AtelierTimelineCachedRequests)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

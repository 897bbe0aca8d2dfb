// Cost of the scheduler's per-frame walk and of clearing an autorelease pool.
// The scheduler benchmark also counts the heap allocations made inside its
// timed loop: with nothing queued from other threads the frame path must not
// allocate, and a non-zero count fails the benchmark.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/Scheduler.h"

namespace {

class Target : public fw::Ref {
public:
    void update(float dt) { _sum += dt; }
    void tick(float dt) { _sum += dt * 0.5f; }
    float sum() const { return _sum; }

private:
    float _sum = 0.0f;
};

constexpr int kTargets = 1000;
constexpr int kTimers = 1000;
constexpr int kPoolObjects = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// 1,000 targets with a per-frame update each (priorities spread over the
// three lists) and 1,000 timers: half fire every frame, half every 0.1 s.
void BM_SchedulerUpdate(benchmark::State& state)
{
    auto* scheduler = new fw::Scheduler();
    std::vector<std::unique_ptr<Target>> targets;
    targets.reserve(kTargets);
    for (int i = 0; i < kTargets; ++i) {
        targets.emplace_back(new Target());
        scheduler->scheduleUpdate(targets.back().get(), (i % 3) - 1, false);
    }
    for (int i = 0; i < kTimers; ++i) {
        float interval = (i % 2 == 0) ? 0.0f : 0.1f;
        scheduler->schedule(FW_SCHEDULE_SELECTOR(Target::tick), targets[i % kTargets].get(), interval, false);
    }
    // The first update only starts the timers' clocks.
    scheduler->update(kFrame);
    scheduler->update(kFrame);

    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        scheduler->update(kFrame);
    }
    const long allocations = fw::bench::allocationCount() - before;

    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0) {
        state.SkipWithError("the per-frame walk allocated on the heap");
    }
    benchmark::DoNotOptimize(targets.front()->sum());

    scheduler->release();
}
BENCHMARK(BM_SchedulerUpdate);

// Releasing 10,000 autoreleased objects, each the last reference.
void BM_AutoreleasePoolClear(benchmark::State& state)
{
    fw::AutoreleasePool* pool = fw::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kPoolObjects; ++i) {
            (new Target())->autorelease();
        }
        state.ResumeTiming();
        pool->clear();
    }
    state.SetItemsProcessed(state.iterations() * kPoolObjects);
}
BENCHMARK(BM_AutoreleasePoolClear)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

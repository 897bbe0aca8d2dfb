// The task pool: how long a task takes from enqueue to its callback on the
// main thread, and how much CPU an idle pool burns (its workers should sleep).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "base/AsyncTaskPool.h"
#include "base/Scheduler.h"

namespace {

fw::Scheduler* g_scheduler = nullptr;

void BM_EnqueueToCallback(benchmark::State& state)
{
    g_scheduler = new fw::Scheduler();
    fw::AsyncTaskPool::setSchedulerSource([]() { return g_scheduler; });
    fw::AsyncTaskPool pool;
    for (auto _ : state) {
        bool called = false;
        pool.enqueue(
            fw::AsyncTaskPool::TaskQueue::LOADING, [&called](void*) { called = true; }, nullptr, [] {});
        while (!called) {
            g_scheduler->update(0.0f);
        }
    }
    fw::AsyncTaskPool::setSchedulerSource(nullptr);
    g_scheduler->release();
    g_scheduler = nullptr;
}
BENCHMARK(BM_EnqueueToCallback)->UseRealTime();

// Process CPU time spent while an idle pool exists and the main thread sleeps:
// reported as the counter cpu_per_wall (0 for workers that truly sleep).
void BM_IdlePoolCpu(benchmark::State& state)
{
    fw::AsyncTaskPool pool;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const std::clock_t c0 = std::clock();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    state.counters["cpu_per_wall"] = wall > 0.0 ? cpu / wall : 0.0;
}
BENCHMARK(BM_IdlePoolCpu)->Iterations(20)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

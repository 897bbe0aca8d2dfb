// The frame loop of the allocation-watching benchmarks: one frame an
// iteration, with the heap allocations made per frame reported.
#pragma once

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

namespace fw::bench {

// Runs frame() once an iteration and sets the counter "allocs_per_frame";
// returns the allocations counted over the whole run.
template <typename Frame>
long runFramesCountingAllocations(benchmark::State& state, Frame&& frame)
{
    const long before = allocationCount();
    for (auto _ : state) {
        frame();
    }
    const long allocations = allocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    return allocations;
}

} // namespace fw::bench

// Times a script chunk that makes a known number of calls: the chunk (at
// stack index `chunk`) runs once per benchmark iteration, and the report
// gives calls per second and heap allocations per call.
#pragma once

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "AllocationCounter.h"

namespace fw::bench {

inline void runLuaLoop(benchmark::State& state, lua_State* L, int chunk, long callsPerRun)
{
    long allocations = 0;
    for (auto _ : state) {
        lua_pushvalue(L, chunk);
        const long before = allocationCount();
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        allocations += allocationCount() - before;
    }
    const auto calls = static_cast<double>(state.iterations()) * static_cast<double>(callsPerRun);
    state.SetItemsProcessed(state.iterations() * callsPerRun);
    state.counters["allocs/call"] = benchmark::Counter(calls > 0 ? static_cast<double>(allocations) / calls : 0.0);
}

} // namespace fw::bench

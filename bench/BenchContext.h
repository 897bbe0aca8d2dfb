// The headless GL context the drawing benchmarks run in.
#pragma once

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/linux-host/GLContext.h"

namespace fw::bench {

// A headless GL context, made current; without one, null, and the benchmark is
// marked skipped with the reason. `drainIterations` runs the iterations empty
// too, for the benchmarks whose fixed iteration count the library checks.
inline std::unique_ptr<fw::host::GLContext> currentContextOrSkip(benchmark::State& state, bool drainIterations = false)
{
    std::string why;
    std::unique_ptr<fw::host::GLContext> context = fw::host::GLContext::createHeadless(&why);
    if (context && context->makeCurrent()) {
        return context;
    }
    state.SkipWithError(("no headless GL context: " + why).c_str());
    if (drainIterations) {
        for (auto _ : state) {
        }
    }
    return nullptr;
}

} // namespace fw::bench

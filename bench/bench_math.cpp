// Cost of the matrix kernels that every node's transform goes through each
// frame, and proof that they allocate nothing: each benchmark reports the
// heap allocations made inside its timed loop per iteration (expected 0).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "math/Mat4.h"

namespace {

using fw::Mat4;
using fw::Quaternion;
using fw::Vec3;

Mat4 sampleTransform(float seed)
{
    Mat4 m;
    Mat4::createTranslation(seed, 2.0f * seed, -seed, &m);
    m.rotate(Quaternion(Vec3(1.0f, seed, 0.5f), 0.3f + seed));
    m.scale(1.5f, 0.5f, 2.0f);
    return m;
}

// Counts allocations between construction and report().
class AllocationProbe {
public:
    explicit AllocationProbe(benchmark::State& state) : _state(state), _start(fw::bench::allocationCount()) {}
    void report()
    {
        const long made = fw::bench::allocationCount() - _start;
        _state.counters["allocs_per_iter"] =
            benchmark::Counter(static_cast<double>(made) / static_cast<double>(_state.iterations()));
    }

private:
    benchmark::State& _state;
    long _start;
};

void BM_Mat4Multiply(benchmark::State& state)
{
    Mat4 a = sampleTransform(0.25f);
    Mat4 b = sampleTransform(0.75f);
    Mat4 out;
    AllocationProbe probe(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Mat4::multiply(a, b, &out);
        benchmark::DoNotOptimize(out);
    }
    probe.report();
}
BENCHMARK(BM_Mat4Multiply);

void BM_TransformPoint(benchmark::State& state)
{
    Mat4 m = sampleTransform(0.5f);
    Vec3 in(1.0f, 2.0f, 3.0f);
    Vec3 out;
    AllocationProbe probe(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(in);
        m.transformPoint(in, &out);
        benchmark::DoNotOptimize(out);
    }
    probe.report();
}
BENCHMARK(BM_TransformPoint);

// Many points through one matrix, as when a batch of vertices is moved to
// world space; time per point is reported as items.
void BM_TransformPointBatch(benchmark::State& state)
{
    const Mat4 m = sampleTransform(0.5f);
    std::vector<Vec3> points(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].set(static_cast<float>(i), static_cast<float>(i) * 0.5f, 1.0f);
    }
    std::vector<Vec3> out(points.size());
    AllocationProbe probe(state);
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i) {
            m.transformPoint(points[i], &out[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    probe.report();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformPointBatch)->Arg(1024);

void BM_Mat4Inverse(benchmark::State& state)
{
    const Mat4 m = sampleTransform(0.5f);
    AllocationProbe probe(state);
    for (auto _ : state) {
        Mat4 inv = m;
        benchmark::DoNotOptimize(inv);
        benchmark::DoNotOptimize(inv.inverse());
        benchmark::DoNotOptimize(inv);
    }
    probe.report();
}
BENCHMARK(BM_Mat4Inverse);

} // namespace

BENCHMARK_MAIN();

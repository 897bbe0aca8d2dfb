// Cost of one skeleton world-transform pass, and proof that the pass
// allocates nothing: the runtime's allocation hooks and operator new are both
// counted inside the timed loop (expected 0 per iteration).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/Skeleton.h"

namespace {

using namespace sinew;

long runtimeAllocations = 0;

void* countingMalloc(size_t size)
{
    ++runtimeAllocations;
    return std::malloc(size);
}

template <typename T>
T** arrayOf(int count)
{
    return SN_CALLOC(T*, count);
}

snBoneData** bonesOf(snSkeletonData* data, std::initializer_list<int> indices)
{
    snBoneData** bones = arrayOf<snBoneData>(static_cast<int>(indices.size()));
    int i = 0;
    for (int index : indices) {
        bones[i++] = data->bones[index];
    }
    return bones;
}

// Sixty bones: a spine of twelve with four limbs of twelve hanging from it,
// every bone turned and scaled a little; IK on a one-bone and two two-bone
// chains.
snSkeletonData* sixtyBoneData()
{
    snSkeletonData* data = snSkeletonData_create();
    data->bonesCount = 60;
    data->bones = arrayOf<snBoneData>(60);
    char name[16];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(name, sizeof name, "bone%d", i);
        snBoneData* parent = nullptr;
        if (i > 0) {
            parent = (i % 12 == 0) ? data->bones[(i / 12) * 2] : data->bones[i - 1];
        }
        snBoneData* bone = snBoneData_create(i, name, parent);
        bone->length = 10;
        bone->x = i == 0 ? 0.0f : 10.0f;
        bone->rotation = static_cast<float>(i % 7) * 5.0f;
        bone->scaleX = 1.0f + static_cast<float>(i % 3) * 0.05f;
        bone->scaleY = bone->scaleX;
        bone->inheritScale = i % 11 != 5;
        data->bones[i] = bone;
    }
    data->ikConstraintsCount = 3;
    data->ikConstraints = arrayOf<snIkConstraintData>(3);
    const struct {
        std::initializer_list<int> bones;
        int target;
    } chains[] = {{{22, 23}, 5}, {{46, 47}, 30}, {{59}, 1}};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "ik%d", i);
        snIkConstraintData* ik = snIkConstraintData_create(name);
        ik->bonesCount = static_cast<int>(chains[i].bones.size());
        ik->bones = bonesOf(data, chains[i].bones);
        ik->target = data->bones[chains[i].target];
        data->ikConstraints[i] = ik;
    }
    return data;
}

void BM_SkeletonUpdateWorldTransform(benchmark::State& state)
{
    snSkeletonData* data = sixtyBoneData();
    snSkeleton* skeleton = snSkeleton_create(data);
    snSkeleton_updateWorldTransform(skeleton);
    _setMalloc(countingMalloc);
    const long runtimeStart = runtimeAllocations;
    const long newStart = fw::bench::allocationCount();
    float angle = 0;
    for (auto _ : state) {
        skeleton->bones[0]->rotation = angle;
        angle += 0.5f;
        snSkeleton_updateWorldTransform(skeleton);
        benchmark::DoNotOptimize(skeleton->bones[59]->worldX);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(runtimeAllocations - runtimeStart + fw::bench::allocationCount() - newStart) / iterations);
    _setMalloc(nullptr);
    snSkeleton_dispose(skeleton);
    snSkeletonData_dispose(data);
}
BENCHMARK(BM_SkeletonUpdateWorldTransform);

} // namespace

BENCHMARK_MAIN();

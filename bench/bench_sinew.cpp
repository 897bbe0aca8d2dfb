// Cost of one skeleton world-transform pass, of a timeline's application and
// of the skeleton cache's idle frame step, and proof that none allocates: the
// runtime's allocation hooks and operator new are counted inside the timed
// loops (expected 0 per iteration).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SkeletonCache.h"
#include "editor-support/sinew/Animation.h"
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

// One translate timeline of 10,000 frames applied at times spread over it:
// the binary search, a Bezier interval and the write, allocation-free.
void BM_TimelineApplyTenThousandFrames(benchmark::State& state)
{
    snSkeletonData* data = sixtyBoneData();
    snSkeleton* skeleton = snSkeleton_create(data);
    const int frames = 10000;
    snTranslateTimeline* timeline = snTranslateTimeline_create(frames);
    for (int i = 0; i < frames; ++i) {
        snTranslateTimeline_setFrame(timeline, i, static_cast<float>(i) * 0.1f, static_cast<float>(i), 0);
        if (i + 1 < frames) {
            snCurveTimeline_setCurve(&timeline->super, i, 0.25f, 0, 0.75f, 1);
        }
    }
    timeline->targetIndex = 5;
    _setMalloc(countingMalloc);
    const long runtimeStart = runtimeAllocations;
    const long newStart = fw::bench::allocationCount();
    float time = 0;
    for (auto _ : state) {
        time += 37.3f;
        if (time > 1000) {
            time -= 1000;
        }
        snTimeline_apply(&timeline->super.super, skeleton, -1, time, nullptr, nullptr, 1);
        benchmark::DoNotOptimize(skeleton->bones[5]->x);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(runtimeAllocations - runtimeStart + fw::bench::allocationCount() - newStart) / iterations);
    _setMalloc(nullptr);
    snTimeline_dispose(&timeline->super.super);
    snSkeleton_dispose(skeleton);
    snSkeletonData_dispose(data);
}
BENCHMARK(BM_TimelineApplyTenThousandFrames);

// The skeleton cache's per-frame step with nothing loading: one lock, an
// empty walk, one unlock, and no allocation.
void BM_SkeletonCacheUpdateIdle(benchmark::State& state)
{
    SkeletonCache* cache = SkeletonCache::getInstance();
    const long newStart = fw::bench::allocationCount();
    for (auto _ : state) {
        cache->update(1.0f / 60.0f);
    }
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(fw::bench::allocationCount() - newStart) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SkeletonCacheUpdateIdle);

} // namespace

BENCHMARK_MAIN();

// Playing skeletal animations: four Animate3D actions at once on a model of
// 60 bones, each action with translation, rotation and scale curves for
// every bone. Reports the time of one frame's updates, per bone and track,
// and the heap allocations per frame (expected 0: curves are bound once).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameAllocations.h"

#include <memory>
#include <string>
#include <vector>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Bundle3DData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/AutoreleasePool.h"

namespace {

using namespace fw;

// Times one animation step on a bare skeleton: every action is updated to the same point in time,
// then the skeleton's bone matrices are recomputed. Bones and curves are tied together by name, so
// the node ids and the key maps must use the same "bone" plus index pattern. Setup builds the
// sprite, then the animations and actions, and runs one frame before measuring; teardown goes from
// the actions back to the sprite.
constexpr int kBones = 60;
constexpr int kTracks = 4;

class BenchSprite : public Sprite3D {
public:
    static BenchSprite* make(const NodeDatas& nodes)
    {
        auto* sprite = new BenchSprite();
        sprite->init();
        sprite->buildFromModelData(nodes, MeshDatas(), MaterialDatas());
        return sprite;
    }
};

class BenchAnimation : public Animation3D {
public:
    // Gives 8 keys to each curve of each bone. The seed becomes the y of every translation key, so
    // the tracks hold different data. The caller owns the returned reference.
    static Animation3D* make(int seed)
    {
        Animation3DData data;
        data.totalTime = 2.0f;
        for (int b = 0; b < kBones; ++b) {
            const std::string name = "bone" + std::to_string(b);
            for (int k = 0; k < 8; ++k) {
                // Dividing by 7 rather than 8 puts the keys at both ends: k = 0 gives 0.0 and k =
                // 7 gives 1.0.
                const float t = static_cast<float>(k) / 7.0f;
                data.translationKeys[name].emplace_back(t, Vec3(t, static_cast<float>(seed), 0.0f));
                data.rotationKeys[name].emplace_back(t, Quaternion(Vec3(0.0f, 0.0f, 1.0f), t));
                data.scaleKeys[name].emplace_back(t, Vec3(1.0f, 1.0f + t, 1.0f));
            }
        }
        auto* animation = new BenchAnimation();
        animation->init(data);
        return animation;
    }
};

void BM_Animate3DUpdate(benchmark::State& state)
{
    NodeDatas nodes;
    for (int b = 0; b < kBones; ++b) {
        auto bone = std::make_unique<NodeData>();
        bone->id = "bone" + std::to_string(b);
        nodes.skeleton.push_back(std::move(bone));
    }
    BenchSprite* sprite = BenchSprite::make(nodes);
    Animate3D::setTransitionTime(0.0f);
    std::vector<Animation3D*> animations;
    std::vector<Animate3D*> actions;
    for (int i = 0; i < kTracks; ++i) {
        animations.push_back(BenchAnimation::make(i));
        Animate3D* action = Animate3D::create(animations.back());
        action->setQuality(state.range(0) ? Animate3DQuality::High : Animate3DQuality::Low);
        // Keeps the action alive through the pool clear below; matched by the release at the end.
        action->retain();
        action->startWithTarget(sprite);
        actions.push_back(action);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();

    float t = 0.0f;
    auto frame = [&]() {
        // Steps by a hundredth and starts again at 0 once 1.0 is reached, so a long run keeps
        // looping.
        t = t >= 1.0f ? 0.0f : t + 0.01f;
        for (Animate3D* action : actions) {
            action->update(t);
        }
        sprite->getSkeleton()->updateBoneMatrix();
    };
    // One frame outside the measurement, so that first-use work is not counted as a per-frame
    // allocation.
    frame();

    bench::runFramesCountingAllocations(state, frame);
    // One item is one bone of one track: 60 * 4 = 240 items per frame.
    state.SetItemsProcessed(state.iterations() * kBones * kTracks);

    for (Animate3D* action : actions) {
        action->stop();
        action->release();
    }
    for (Animation3D* animation : animations) {
        animation->release();
    }
    sprite->release();
}
// 0: the configured low quality (nearest keys); 1: interpolated.
BENCHMARK(BM_Animate3DUpdate)->Arg(0)->Arg(1);

} // namespace
BENCHMARK_MAIN();

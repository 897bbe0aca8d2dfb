// A skinned model's per-frame bone work: every bone given an animation
// sample, world matrices rebuilt from the roots down, and the skin's palette
// refilled. Reports the time per bone and the heap allocations per frame
// (expected 0 once the first frame has sized everything).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameAllocations.h"

#include <memory>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "base/AutoreleasePool.h"

namespace {

using namespace fw;

// A chain of `depth` bones with a limb of `depth` bones at every joint:
// depth × (depth + 1) bones, as deep as real rigs get.
std::unique_ptr<NodeData> rig(int depth, const std::string& prefix)
{
    auto root = std::make_unique<NodeData>();
    root->id = prefix;
    Mat4::createTranslation(0.0f, 1.0f, 0.0f, &root->transform);
    NodeData* chain = root.get();
    for (int i = 1; i < depth; ++i) {
        auto next = std::make_unique<NodeData>();
        next->id = prefix + "." + std::to_string(i);
        Mat4::createTranslation(0.0f, 1.0f, 0.0f, &next->transform);
        NodeData* raw = next.get();
        chain->children.push_back(std::move(next));
        chain = raw;
    }
    return root;
}

void collectNames(const NodeData& node, std::vector<std::string>* names)
{
    names->push_back(node.id);
    for (const auto& child : node.children) {
        collectNames(*child, names);
    }
}

void BM_SkeletonFrame(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<NodeData>> roots;
    for (int limb = 0; limb <= depth; ++limb) {
        roots.push_back(rig(depth, "b" + std::to_string(limb)));
    }
    Skeleton3D* skeleton = Skeleton3D::create(roots);
    skeleton->retain();
    std::vector<std::string> names;
    for (const auto& root : roots) {
        collectNames(*root, &names);
    }
    MeshSkin* skin = MeshSkin::create(skeleton, names, std::vector<Mat4>(names.size(), Mat4::IDENTITY));
    skin->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();

    const ptrdiff_t bones = skeleton->getBoneCount();
    const Quaternion q(Vec3(0.0f, 0.0f, 1.0f), 0.1f);
    const float rotation[] = {q.x, q.y, q.z, q.w};
    float t[] = {0.0f, 1.0f, 0.0f};
    const int tag = 0;
    auto frame = [&]() {
        t[0] += 0.001f;
        for (ptrdiff_t i = 0; i < bones; ++i) {
            skeleton->getBoneByIndex(static_cast<size_t>(i))->setAnimationSample(t, rotation, nullptr, &tag, 1.0f);
        }
        skeleton->updateBoneMatrix();
        benchmark::DoNotOptimize(skin->getMatrixPalette());
    };
    frame();

    bench::runFramesCountingAllocations(state, frame);
    state.counters["bones"] = static_cast<double>(bones);
    state.SetItemsProcessed(state.iterations() * bones);

    skin->release();
    skeleton->release();
}
// 7 × 8 = 56 bones fits the skinned programs' 60-joint palette.
BENCHMARK(BM_SkeletonFrame)->Arg(7)->Arg(20);

} // namespace
BENCHMARK_MAIN();

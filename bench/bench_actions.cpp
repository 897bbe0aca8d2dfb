// Cost of stepping actions and of visiting an unchanged tree. The action
// manager's update must not allocate (also with eased moves and frame
// animations running), and a second visit of a static tree must recompute
// no matrix; a non-zero count fails the benchmark.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchContext.h"
#include "BenchTexture.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Animation.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionTransform.h"
#include "2d/actions/ActionWrappers.h"
#include "2d/actions/Animate.h"
#include "2d/core/Director.h"
#include "base/AutoreleasePool.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/Texture2D.h"

namespace {

constexpr int kNodes = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// Never ends; accumulates what it is given.
class Drift : public fw::Action {
public:
    static Drift* create()
    {
        auto* a = new (std::nothrow) Drift();
        a->autorelease();
        return a;
    }
    void step(float dt) override { _sum += dt; }
    bool isDone() const override { return false; }

private:
    float _sum = 0.0f;
};

// Counts the local-matrix reads that a visit makes to rebuild model-view
// matrices: one per matrix multiplication.
class CountedNode : public fw::Node {
public:
    static CountedNode* create()
    {
        auto* n = new (std::nothrow) CountedNode();
        n->init();
        n->autorelease();
        return n;
    }
    const fw::Mat4& getNodeToParentTransform() const override
    {
        ++reads;
        return fw::Node::getNodeToParentTransform();
    }
    static long reads;
};
long CountedNode::reads = 0;

// Steps the manager over its nodes' actions and reports the heap
// allocations made per update; any at all fail the run.
void stepWithoutAllocating(benchmark::State& state, long actions)
{
    fw::ActionManager* manager = fw::Director::getInstance()->getActionManager();
    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        manager->update(kFrame);
    }
    const long allocations = fw::bench::allocationCount() - before;
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * actions);
    if (allocations != 0) {
        state.SkipWithError("stepping actions allocated on the heap");
    }
}

// kNodes retained nodes, each given its actions by addActions(manager, node, index).
template <typename AddActions>
std::vector<fw::Node*> nodesWithActions(AddActions addActions)
{
    fw::ActionManager* manager = fw::Director::getInstance()->getActionManager();
    std::vector<fw::Node*> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        fw::Node* node = fw::Node::create();
        node->retain();
        addActions(manager, node, i);
        nodes.push_back(node);
    }
    return nodes;
}

// Settles the new actions with one update, steps them as above, then stops
// and lets go of the nodes.
template <typename NodeType>
void stepAndRelease(benchmark::State& state, const std::vector<NodeType*>& nodes, long actions)
{
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    fw::Director::getInstance()->getActionManager()->update(kFrame);

    stepWithoutAllocating(state, actions);
    for (NodeType* node : nodes) {
        node->stopAllActions();
        node->release();
    }
}

// 10,000 nodes with two running actions each.
void BM_ActionManagerUpdate(benchmark::State& state)
{
    const std::vector<fw::Node*> nodes = nodesWithActions([](fw::ActionManager* manager, fw::Node* node, int) {
        manager->addAction(Drift::create(), node, false);
        manager->addAction(Drift::create(), node, false);
    });
    stepAndRelease(state, nodes, kNodes * 2);
}
BENCHMARK(BM_ActionManagerUpdate)->Unit(benchmark::kMicrosecond);

// 10,000 nodes moving up and down for ever under a back-out ease and its
// reverse: the sequence and the repeat restart their children as they go.
void BM_EasedMoves(benchmark::State& state)
{
    const std::vector<fw::Node*> nodes = nodesWithActions([](fw::ActionManager* manager, fw::Node* node, int i) {
        // Periods of 0.5 to 1.5 s, so that children restart on many frames.
        auto* up = fw::EaseBackOut::create(fw::MoveBy::create(0.5f + (i % 61) / 60.0f, fw::Vec2(0.0f, 100.0f)));
        manager->addAction(fw::RepeatForever::create(fw::Sequence::create(up, up->reverse(), nullptr)), node, false);
    });
    stepAndRelease(state, nodes, kNodes);
}
BENCHMARK(BM_EasedMoves)->Unit(benchmark::kMicrosecond);

// 2,000 sprites looping an eight-frame animation that changes frame on every
// update; sprites need a GL context for their programs and textures.
void BM_AnimatedSprites(benchmark::State& state)
{
    constexpr int kSprites = 2000;
    std::unique_ptr<fw::host::GLContext> context = fw::bench::currentContextOrSkip(state);
    if (!context) {
        return;
    }
    fw::Texture2D* texture = fw::bench::solidTexture(64, 8, 255, true);
    fw::Vector<fw::SpriteFrame*> pictures;
    for (int i = 0; i < 8; ++i) {
        pictures.pushBack(fw::SpriteFrame::createWithTexture(texture, fw::Rect(i * 8.0f, 0, 8, 8)));
    }
    fw::Animation* animation = fw::Animation::createWithSpriteFrames(pictures, kFrame);

    fw::ActionManager* manager = fw::Director::getInstance()->getActionManager();
    std::vector<fw::Sprite*> sprites;
    sprites.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        fw::Sprite* sprite = fw::Sprite::createWithSpriteFrame(pictures.at(0));
        sprite->retain();
        manager->addAction(fw::RepeatForever::create(fw::Animate::create(animation)), sprite, false);
        sprites.push_back(sprite);
    }
    stepAndRelease(state, sprites, kSprites);
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_AnimatedSprites)->Unit(benchmark::kMicrosecond);

// A static tree of 10,000 nodes (100 branches of 99 leaves under one root),
// visited once to settle, then again and again unchanged.
void BM_VisitStaticTree(benchmark::State& state)
{
    CountedNode* root = CountedNode::create();
    root->retain();
    for (int b = 0; b < 100; ++b) {
        CountedNode* branch = CountedNode::create();
        branch->setPosition(static_cast<float>(b), 1.0f);
        root->addChild(branch, b % 3 - 1);
        for (int l = 0; l < 99; ++l) {
            CountedNode* leaf = CountedNode::create();
            leaf->setPosition(1.0f, static_cast<float>(l));
            branch->addChild(leaf, l % 5 - 2);
        }
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    fw::Renderer* renderer = fw::Director::getInstance()->getRenderer();
    root->visit(renderer, fw::Mat4::IDENTITY, 0);

    CountedNode::reads = 0;
    for (auto _ : state) {
        root->visit(renderer, fw::Mat4::IDENTITY, 0);
    }
    state.counters["matrix_mults_per_visit"] =
        benchmark::Counter(static_cast<double>(CountedNode::reads) / static_cast<double>(state.iterations()));
    if (CountedNode::reads != 0) {
        state.SkipWithError("an unchanged tree recomputed matrices");
    }
    root->release();
}
BENCHMARK(BM_VisitStaticTree)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// Cost of stepping actions and of visiting an unchanged tree. The action
// manager's update must not allocate, and a second visit of a static tree
// must recompute no matrix; a non-zero count fails the benchmark.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Director.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"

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

// 10,000 nodes with two running actions each.
void BM_ActionManagerUpdate(benchmark::State& state)
{
    fw::ActionManager* manager = fw::Director::getInstance()->getActionManager();
    std::vector<fw::Node*> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        fw::Node* node = fw::Node::create();
        node->retain();
        manager->addAction(Drift::create(), node, false);
        manager->addAction(Drift::create(), node, false);
        nodes.push_back(node);
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    manager->update(kFrame);

    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        manager->update(kFrame);
    }
    const long allocations = fw::bench::allocationCount() - before;

    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kNodes * 2);
    if (allocations != 0) {
        state.SkipWithError("stepping actions allocated on the heap");
    }
    for (fw::Node* node : nodes) {
        node->stopAllActions();
        node->release();
    }
}
BENCHMARK(BM_ActionManagerUpdate)->Unit(benchmark::kMicrosecond);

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

// Touch dispatch to 1,000 scene-graph listeners. On an unchanged tree the
// dispatcher must not walk the scene again (no node is sorted inside the
// timed loop); after one Z change it must walk it exactly once. Either
// count being off fails the benchmark.
#include <benchmark/benchmark.h>

#include <new>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/AutoreleasePool.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace {

constexpr int kListeners = 1000;

// The scene walk calls sortAllChildren once on every node it visits.
long g_sorts = 0;

class CountingNode : public fw::Node {
public:
    static CountingNode* create()
    {
        auto* node = new (std::nothrow) CountingNode();
        node->init();
        node->autorelease();
        return node;
    }
    // The base call keeps the real sorting, so counting does not alter what is measured.
    void sortAllChildren() override
    {
        ++g_sorts;
        fw::Node::sortAllChildren();
    }
};

class CountingScene : public fw::Scene {
public:
    static CountingScene* create()
    {
        auto* scene = new (std::nothrow) CountingScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void sortAllChildren() override
    {
        // The scene is the root and is visited once per walk, so its own count is the number of
        // walks, while g_sorts grows with every child node visited.
        ++walks;
        fw::Scene::sortAllChildren();
    }
    long walks = 0;
};

struct World {
    fw::Director* director = fw::Director::getInstance();
    fw::EventDispatcher* dispatcher = director->getEventDispatcher();
    // The scene is autoreleased, so the constructor hands it to the director before the pool is
    // cleared. The dispatcher above is read from director, so the members must stay in this order.
    CountingScene* scene = CountingScene::create();
    std::vector<fw::Node*> nodes;
    fw::Touch touch;
    fw::EventTouch event;

    World()
    {
        dispatcher->setEnabled(true);
        director->runWithScene(scene);
        director->mainLoop();
        for (int i = 0; i < kListeners; ++i) {
            CountingNode* node = CountingNode::create();
            // Z orders run from 0 to 6 and repeat; node 500 gets 500 % 7 = 3, which the Z change
            // benchmark relies on.
            scene->addChild(node, i % 7);
            auto* listener = fw::EventListenerTouchOneByOne::create();
            // Returning false declines the touch, so no listener claims it and the dispatch goes
            // on to the others.
            listener->onTouchBegan = [](fw::Touch*, fw::Event*) { return false; };
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            nodes.push_back(node);
        }
        touch.setTouchInfo(0, 10.0f, 10.0f);
        event.setEventCode(fw::EventTouch::EventCode::BEGAN);
        // The event is given the address of touch, which is declared before it and so is destroyed
        // after it.
        event.addTouch(&touch);
        dispatcher->dispatchEvent(&event); // the first dispatch orders the listeners
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~World()
    {
        director->end();
        director->mainLoop();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void BM_TouchToListenersOnUnchangedTree(benchmark::State& state)
{
    World world;
    // Building the World already walked the tree once in its first dispatch, so both counts
    // restart here.
    g_sorts = 0;
    world.scene->walks = 0;
    for (auto _ : state) {
        world.dispatcher->dispatchEvent(&world.event);
    }
    state.counters["sorts"] = static_cast<double>(g_sorts + world.scene->walks);
    if (g_sorts != 0 || world.scene->walks != 0) {
        state.SkipWithError("the unchanged tree was walked again");
    }
}
BENCHMARK(BM_TouchToListenersOnUnchangedTree)->Unit(benchmark::kMicrosecond);

void BM_TouchAfterOneZChange(benchmark::State& state)
{
    World world;
    world.scene->walks = 0;
    int z = 0;
    for (auto _ : state) {
        // The node starts at Z 3 and z is 1 in the first pass, so the values go 4, 3, 4 and so on,
        // and each pass is a real change. Starting with 3 would make the first pass change
        // nothing.
        world.nodes[500]->setLocalZOrder(++z % 2 == 0 ? 3 : 4);
        world.dispatcher->dispatchEvent(&world.event);
    }
    const double walksPerChange = static_cast<double>(world.scene->walks) / static_cast<double>(state.iterations());
    state.counters["walks_per_change"] = walksPerChange;
    // Totals are compared for equality, so too few walks fail as well as too many.
    if (world.scene->walks != static_cast<long>(state.iterations())) {
        state.SkipWithError("a Z change must cause exactly one scene walk");
    }
}
BENCHMARK(BM_TouchAfterOneZChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

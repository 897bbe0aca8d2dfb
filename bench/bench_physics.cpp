// One 2D physics frame of a pile of 1,000 boxes settling in a walled pit,
// with the solver on the calling thread alone (threads 1) and with the worker
// count the library picks (threads 0). Each iteration is one 60 Hz world
// update: the node-to-body sync, the step and the body-to-node sync. The
// counter "allocs_per_frame" shows what a frame allocates.
#include <benchmark/benchmark.h>

#include <chipmunk/chipmunk.h>
extern "C" {
#include <chipmunk/cpHastySpace.h>
}

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/ScenePhysics.h"
#include "2d/core/Director.h"
#include "AllocationCounter.h"
#include "FrameAllocations.h"
#include "base/AutoreleasePool.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

namespace {

constexpr int kBoxes = 1000;
constexpr int kColumns = 25;
constexpr float kFrame = 1.0f / 60.0f;

// A scene made with physics also needs a 3D world; this one stands still.
class Still3DWorld : public fw::ScenePhysics3DWorld {
public:
    void stepSimulate(float) override {}
    bool isDebugDrawEnabled() const override { return false; }
    void debugDraw(fw::Renderer*) override {}
};

struct Pit {
    fw::Scene* scene = nullptr;
    fw::PhysicsWorld* world = nullptr;

    explicit Pit(unsigned long threads, int boxes = kBoxes)
    {
        fw::ScenePhysicsFactory factory;
        factory.create3DWorld = [](const fw::Physics3DWorldDes&) -> fw::ScenePhysics3DWorld* {
            auto* world = new Still3DWorld();
            world->autorelease();
            return world;
        };
        fw::ScenePhysicsFactory::install(factory);
        fw::PhysicsWorld::installSceneFactory();
        scene = fw::Scene::createWithPhysics();
        scene->retain();
        world = static_cast<fw::PhysicsWorld*>(scene->getPhysicsWorld());
        cpHastySpaceSetThreads(world->getSpace(), threads);

        fw::Node* walls = fw::Node::create();
        scene->addChild(walls);
        walls->setPhysicsBody(fw::PhysicsBody::createEdgeBox(fw::Size(kColumns * 12.0f, 2000),
                                                             fw::PhysicsMaterial(1, 0, 0.7f), 2, fw::Vec2(0, 1000)));
        for (int i = 0; i < boxes; ++i) {
            fw::Node* node = fw::Node::create();
            node->setContentSize(fw::Size(10, 10));
            node->setAnchorPoint(fw::Vec2(0.5f, 0.5f));
            const int column = i % kColumns;
            const int row = i / kColumns;
            node->setPosition(-kColumns * 6.0f + 6.0f + column * 12.0f + (row % 2) * 1.0f, 8.0f + row * 11.0f);
            scene->addChild(node);
            node->setPhysicsBody(fw::PhysicsBody::createBox(fw::Size(10, 10), fw::PhysicsMaterial(1, 0, 0.7f)));
        }
        // Let the pile fall and settle: every box touches its neighbours.
        for (int i = 0; i < 600; ++i) {
            world->update(kFrame, false);
        }
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    ~Pit()
    {
        scene->release();
        fw::ScenePhysicsFactory::uninstall();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void BM_PileOf1000Boxes(benchmark::State& state)
{
    Pit pit(static_cast<unsigned long>(state.range(0)));
    state.counters["threads"] = static_cast<double>(cpHastySpaceGetThreads(pit.world->getSpace()));
    fw::bench::runFramesCountingAllocations(state, [&pit] { pit.world->update(kFrame, false); });
}
BENCHMARK(BM_PileOf1000Boxes)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A steady frame: one box resting on the floor, its pair long begun. Such a
// frame must not allocate.
void BM_RestingBox(benchmark::State& state)
{
    Pit pit(1, 1);
    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        pit.world->update(kFrame, false);
    }
    const long allocations = fw::bench::allocationCount() - before;
    state.counters["allocs"] = static_cast<double>(allocations);
    if (allocations != 0) {
        state.SkipWithError("a steady frame allocated");
    }
}
BENCHMARK(BM_RestingBox)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

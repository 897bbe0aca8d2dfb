// One 3D physics frame of 1,000 boxes settled on a floor (a 10 × 10 grid,
// ten high), with no collision callback and with one on every box. Each
// iteration is one 60 Hz step of the world. The counter "allocs_per_frame"
// shows what a frame allocates: nothing without callbacks; with them, one
// contact-point list per reported manifold.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "base/AutoreleasePool.h"
#include "math/Mat4.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"

namespace {

constexpr int kSide = 10;
constexpr int kLayers = 10;
constexpr float kFrame = 1.0f / 60.0f;

struct Pile {
    fw::Physics3DWorld* world = nullptr;
    long contacts = 0;

    explicit Pile(bool callbacks)
    {
        world = fw::Physics3DWorld::create(nullptr);
        world->retain();
        fw::Physics3DRigidBodyDescriptor floor;
        floor.shape = fw::Physics3DShape::createBox(fw::Vec3(100, 1, 100));
        fw::Mat4::createTranslation(fw::Vec3(0, -0.5f, 0), &floor.originalTransform);
        world->addPhysics3DObject(fw::Physics3DRigidBody::create(&floor));

        fw::Physics3DShape* box = fw::Physics3DShape::createBox(fw::Vec3(1, 1, 1));
        for (int i = 0; i < kSide * kSide * kLayers; ++i) {
            fw::Physics3DRigidBodyDescriptor des;
            des.mass = 1;
            des.shape = box;
            const int x = i % kSide;
            const int z = (i / kSide) % kSide;
            const int y = i / (kSide * kSide);
            fw::Mat4::createTranslation(fw::Vec3(x * 1.1f - 5.0f, 0.5f + y * 1.05f, z * 1.1f - 5.0f),
                                        &des.originalTransform);
            fw::Physics3DRigidBody* body = fw::Physics3DRigidBody::create(&des);
            if (callbacks) {
                body->setCollisionCallback([this](const fw::Physics3DCollisionInfo&) { ++contacts; });
            }
            world->addPhysics3DObject(body);
        }
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        // Let the stacks settle into steady contact.
        for (int i = 0; i < 120; ++i) {
            world->stepSimulate(kFrame);
        }
    }

    ~Pile()
    {
        world->release();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void BM_StepOf1000Boxes(benchmark::State& state)
{
    Pile pile(state.range(0) != 0);
    const long before = fw::bench::allocationCount();
    const long contactsBefore = pile.contacts;
    for (auto _ : state) {
        pile.world->stepSimulate(kFrame);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - before) / frames;
    state.counters["callbacks_per_frame"] = static_cast<double>(pile.contacts - contactsBefore) / frames;
}
BENCHMARK(BM_StepOf1000Boxes)->ArgName("callbacks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

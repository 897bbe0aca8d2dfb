// Navigation on a 38.4 × 38.4 floor of 16 tiles built by the tests' set
// generator. BM_Update: one 30 Hz navigation-mesh update with 128 agents
// walking between random points and 32 obstacles standing among them (the
// counter "allocs_per_frame" shows what a frame allocates).
// BM_TileRebuildAfterObstacleMove: one obstacle moved, then the tile cache
// run until the tiles under its old and new places are rebuilt.
#include <benchmark/benchmark.h>

#include <DetourTileCache.h>

#include <vector>

#include "2d/Node.h"
#include "AllocationCounter.h"
#include "FrameAllocations.h"
#include "NavMeshFixture.h"
#include "base/AutoreleasePool.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"

namespace {

// Both benchmarks drive a Field, which scatters obstacles and agents with its own fixed-seed
// generator and runs 60 more updates before timing starts. BM_Update then times whole mesh
// updates, while the agents' callbacks can hand out new targets. The rebuild benchmark calls the
// tile cache directly, so agent movement stays out of its times. Field holds a reference to the
// mesh and to each node until its destructor.
constexpr float kSize = 38.4f;
constexpr float kFrame = 1.0f / 30.0f;

struct Field {
    fw::NavMesh* mesh = nullptr;
    std::vector<fw::Node*> nodes;
    uint32_t seed = 12345;

    // Gives a coordinate from 1 up to just under 37.4, one unit inside the range 0 to kSize: a
    // remainder of 5000 gives 1 + 0.5 * 36.4 = 19.2. The shift drops the generator's lowest bits,
    // which repeat after short periods.
    float next()
    {
        seed = seed * 1103515245u + 12345u;
        return 1.0f + static_cast<float>((seed >> 8) % 10000) / 10000.0f * (kSize - 2.0f);
    }

    fw::Node* node(const fw::Vec3& at)
    {
        fw::Node* n = fw::Node::create();
        // This reference keeps the node alive when the constructor clears the autorelease pool.
        n->retain();
        n->setPosition3D(at);
        nodes.push_back(n);
        return n;
    }

    Field(int agents, int obstacles)
    {
        const fw::test::Bytes set = fw::test::floorSetFile(kSize);
        static const char geometry[] = "# no connections\n";
        mesh = fw::NavMesh::createWithData(set.data(), set.size(), reinterpret_cast<const uint8_t*>(geometry),
                                           sizeof(geometry) - 1);
        mesh->retain();
        for (int i = 0; i < obstacles; ++i) {
            auto* obstacle = fw::NavMeshObstacle::create(0.8f, 2.0f);
            node(fw::Vec3(next(), 0, next()))->addComponent(obstacle);
            mesh->addNavMeshObstacle(obstacle);
            // The tile cache takes a bounded number of requests per update.
            mesh->update(kFrame);
        }
        for (int i = 0; i < agents; ++i) {
            auto* agent = fw::NavMeshAgent::create(fw::NavMeshAgentParameters());
            node(fw::Vec3(next(), 0, next()))->addComponent(agent);
            mesh->addNavMeshAgent(agent);
            retarget(agent);
        }
        for (int i = 0; i < 60; ++i) {
            mesh->update(kFrame);
        }
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void retarget(fw::NavMeshAgent* agent)
    {
        // The callback captures this, so a Field must stay at one address for as long as the mesh
        // can call it.
        agent->move(fw::Vec3(next(), 0, next()), [this](fw::NavMeshAgent* self, float time) {
            if (time > 10.0f) {
                retarget(self);
            }
        });
    }

    ~Field()
    {
        // The mesh goes first, while the nodes and their components still exist.
        mesh->release();
        for (fw::Node* n : nodes) {
            n->release();
        }
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void BM_Update(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    fw::bench::runFramesCountingAllocations(state, [&field] { field.mesh->update(kFrame); });
}
BENCHMARK(BM_Update)->Args({128, 32})->Args({32, 0})->Unit(benchmark::kMicrosecond);

void BM_TileRebuildAfterObstacleMove(benchmark::State& state)
{
    Field field(0, 1);
    fw::Node* rock = field.nodes[0];
    auto* obstacle =
        static_cast<fw::NavMeshObstacle*>(rock->getComponent(fw::NavMeshObstacle::getNavMeshObstacleComponentName()));
    dtTileCache* cache = field.mesh->getTileCache();
    float step = 0.5f;
    for (auto _ : state) {
        const fw::Vec3 p = rock->getPosition3D();
        if (p.x + step > kSize - 2.0f || p.x + step < 2.0f) {
            step = -step;
        }
        rock->setPosition3D(fw::Vec3(p.x + step, p.y, p.z));
        obstacle->syncToObstacle();
        bool upToDate = false;
        // One cache update rebuilds at most one tile, so a single call could leave work pending.
        // Looping until the cache reports itself up to date puts the whole rebuild into the
        // iteration that caused it.
        while (!upToDate) {
            cache->update(0.0f, field.mesh->getDetourNavMesh(), &upToDate);
        }
    }
}
BENCHMARK(BM_TileRebuildAfterObstacleMove)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

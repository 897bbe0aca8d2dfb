// Navigation files as they may arrive through a hot update: any bytes as a
// tile-cache set (beside a geometry file) or as a geometry file (beside our
// generator's floor). A mesh that loads is stepped with an agent and an
// obstacle, so the tiles Detour built from the file are walked and rebuilt.
#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "FuzzSeeds.h"
#include "NavMeshFixture.h"
#include "base/AutoreleasePool.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"

namespace {

const fw::test::Bytes& floorSet()
{
    static const fw::test::Bytes set = fw::test::floorSetFile(19.2f);
    return set;
}

void exercise(fw::NavMesh* mesh)
{
    fw::Node* walker = fw::Node::create();
    walker->setPosition3D(fw::Vec3(2, 0, 2));
    auto* agent = fw::NavMeshAgent::create(fw::NavMeshAgentParameters());
    walker->addComponent(agent);
    fw::Node* rock = fw::Node::create();
    rock->setPosition3D(fw::Vec3(6, 0, 6));
    auto* obstacle = fw::NavMeshObstacle::create(1.0f, 2.0f);
    rock->addComponent(obstacle);
    mesh->addNavMeshAgent(agent);
    mesh->addNavMeshObstacle(obstacle);
    agent->move(fw::Vec3(12, 0, 12));
    for (int i = 0; i < 4; ++i) {
        mesh->update(1.0f / 30.0f);
    }
    mesh->setDebugDrawEnable(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string geometry = "c 2 0 2  6 0 2 0.5 1 0 1\n";
    fw::NavMesh* mesh = nullptr;
    if (size > 0 && data[0] == 'T') {
        mesh =
            fw::NavMesh::createWithData(data, size, reinterpret_cast<const uint8_t*>(geometry.data()), geometry.size());
    } else {
        mesh = fw::NavMesh::createWithData(floorSet().data(), floorSet().size(), data, size);
    }
    if (mesh) {
        exercise(mesh);
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string rows = "c 1 0 1  4 0 4 0.5 1 0 1\n   c 3 0 3 5 0 5\r\n\nv 1 2 3\nc 1 2\n";
    TileCacheSet small = buildTileCacheSet(floorMesh(9.0f));
    return {floorSet(), writeTileCacheSet(small), std::vector<uint8_t>(rows.begin(), rows.end())};
}

} // namespace fw::test

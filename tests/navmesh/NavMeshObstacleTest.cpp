// Obstacles: creation, following the node (or the node following the
// obstacle) through the tile cache, and the mesh's obstacle slots.
#include <gtest/gtest.h>

#include <DetourTileCache.h>

#include "NavMeshTestSupport.h"

namespace fw::test {
namespace {

using NavMeshObstacleTest = NavMeshTest;

TEST(NavMeshObstacleInit, InitWithSetsTheSizeAndTheComponentName)
{
    NavMeshObstacle* obstacle = NavMeshObstacle::create(0.5f, 0.5f);
    EXPECT_TRUE(obstacle->initWith(1, 2));
    EXPECT_EQ(obstacle->getRadius(), 1.0f);
    EXPECT_EQ(obstacle->getHeight(), 2.0f);
    EXPECT_EQ(obstacle->getName(), "___NavMeshObstacleComponent___");
    EXPECT_EQ(obstacle->getSyncFlag(), NavMeshObstacle::NODE_AND_NODE);
    EXPECT_EQ(obstacle->getObstacleID(), NavMeshObstacle::kNoObstacle);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

const float* obstaclePosition(NavMesh* mesh, NavMeshObstacle* obstacle)
{
    const dtTileCacheObstacle* ob = mesh->getTileCache()->getObstacleByRef(obstacle->getObstacleID());
    return ob ? ob->cylinder.pos : nullptr;
}

TEST_F(NavMeshObstacleTest, TheObstacleFollowsItsNodeAndKeepsItsIdWhenNothingChanges)
{
    NavMeshObstacle* obstacle = obstacleAt(Vec3(5, 0, 5));
    mesh->addNavMeshObstacle(obstacle);
    run(2);
    const uint32_t id = obstacle->getObstacleID();
    ASSERT_NE(id, NavMeshObstacle::kNoObstacle);
    run(3);
    EXPECT_EQ(obstacle->getObstacleID(), id);

    obstacle->getOwner()->setPosition3D(Vec3(7, 0, 5));
    run(1);
    EXPECT_NE(obstacle->getObstacleID(), id);
    const float* pos = obstaclePosition(mesh, obstacle);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos[0], 7.0f);
    EXPECT_EQ(pos[2], 5.0f);
}

TEST_F(NavMeshObstacleTest, WithObstacleToNodeOnlyTheNodeIsPutBack)
{
    NavMeshObstacle* obstacle = obstacleAt(Vec3(5, 0, 5));
    obstacle->setSyncFlag(NavMeshObstacle::OBSTACLE_TO_NODE);
    mesh->addNavMeshObstacle(obstacle);
    run(1);
    const uint32_t id = obstacle->getObstacleID();
    obstacle->getOwner()->setPosition3D(Vec3(9, 0, 9));
    run(1);
    EXPECT_EQ(obstacle->getObstacleID(), id);
    EXPECT_EQ(obstacle->getOwner()->getPosition3D(), Vec3(5, 0, 5));
}

TEST_F(NavMeshObstacleTest, AnObstacleBeyondTheSetsSlotsIsANoOp)
{
    // The floor set has 128 obstacle slots. Detour queues only so many
    // requests per update, so some joins are refused: those stay listed
    // without an id, and their syncs do nothing.
    for (int i = 0; i < 128; ++i) {
        mesh->addNavMeshObstacle(obstacleAt(Vec3(1.0f + (i % 16), 0, 1.0f + static_cast<float>(i / 16)), 0.2f));
    }
    EXPECT_EQ(std::count(mesh->getObstacles().begin(), mesh->getObstacles().end(), nullptr), 0);
    NavMeshObstacle* extra = obstacleAt(Vec3(3, 0, 3));
    mesh->addNavMeshObstacle(extra);
    EXPECT_EQ(extra->getTileCache(), nullptr);
    EXPECT_EQ(std::count(mesh->getObstacles().begin(), mesh->getObstacles().end(), extra), 0);
    run(2);
}

} // namespace
} // namespace fw::test

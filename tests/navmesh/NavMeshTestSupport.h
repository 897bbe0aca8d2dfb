// Shared by the navigation tests: the floor set our generator builds (made
// once per process), meshes made from it, and nodes carrying agents and
// obstacles, stepped with fixed frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "2d/Node.h"
#include "NavMeshFixture.h"
#include "base/AutoreleasePool.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"

namespace fw::test {

// A 19.2 × 19.2 floor of four tiles.
inline const Bytes& floorSet()
{
    static const Bytes set = floorSetFile(19.2f);
    return set;
}

inline NavMesh* meshFrom(const Bytes& set, const std::string& geometry = "# none\n")
{
    return NavMesh::createWithData(set.data(), set.size(), reinterpret_cast<const uint8_t*>(geometry.data()),
                                   geometry.size());
}

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mesh = meshFrom(floorSet());
        ASSERT_NE(mesh, nullptr);
        mesh->retain();
    }
    void TearDown() override
    {
        FW_SAFE_RELEASE_NULL(mesh);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A node at position carrying a fresh agent, not yet in the mesh.
    NavMeshAgent* agentAt(const Vec3& position, const NavMeshAgentParameters& params = NavMeshAgentParameters())
    {
        Node* node = Node::create();
        node->setPosition3D(position);
        nodes.push_back(node);
        NavMeshAgent* agent = NavMeshAgent::create(params);
        node->addComponent(agent);
        return agent;
    }
    NavMeshObstacle* obstacleAt(const Vec3& position, float radius = 1.0f, float height = 2.0f)
    {
        Node* node = Node::create();
        node->setPosition3D(position);
        nodes.push_back(node);
        NavMeshObstacle* obstacle = NavMeshObstacle::create(radius, height);
        node->addComponent(obstacle);
        return obstacle;
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            mesh->update(1.0f / 30.0f);
        }
    }

    NavMesh* mesh = nullptr;
    // Kept by the pool until TearDown; their components live with them.
    std::vector<Node*> nodes;
};

} // namespace fw::test

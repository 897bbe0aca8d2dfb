// Agents: their defaults and settings, the mesh's agent slots, moves sent to
// the crowd, pausing and stopping, facing, and walking around an obstacle
// on a floor our generator built.
#include <gtest/gtest.h>

#include <DetourCrowd.h>

#include <cmath>

#include "2d/Scene.h"
#include "NavMeshTestSupport.h"

namespace fw::test {
namespace {

using NavMeshAgentTest = NavMeshTest;

// This needs no mesh, so it stands outside the fixture: a created agent has index -1 until it
// joins a crowd.
TEST(NavMeshAgentDefaults, ANewAgentHasTheDefaultParameters)
{
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParameters());
    const NavMeshAgentParameters& p = agent->getParameters();
    EXPECT_FLOAT_EQ(agent->getRadius(), 0.6f);
    EXPECT_FLOAT_EQ(agent->getHeight(), 2.0f);
    EXPECT_FLOAT_EQ(agent->getMaxAcceleration(), 8.0f);
    EXPECT_FLOAT_EQ(agent->getMaxSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(agent->getSeparationWeight(), 2.0f);
    EXPECT_EQ(agent->getObstacleAvoidanceType(), 3);
    EXPECT_FLOAT_EQ(p.collisionQueryRange, 7.2f);
    EXPECT_FLOAT_EQ(p.pathOptimizationRange, 18.0f);
    EXPECT_EQ(p.updateFlags, 27);
    EXPECT_EQ(p.queryFilterType, 0);
    EXPECT_EQ(agent->getName(), "___NavMeshAgentComponent___");
    EXPECT_EQ(agent->getState(), NavMeshAgent::STATE_WALKING);
    EXPECT_EQ(agent->getAgentIndex(), -1);
    EXPECT_EQ(agent->getSyncFlag(), NavMeshAgent::NODE_AND_NODE);
    // The agent was autoreleased and there is no frame loop here to empty the pool, so clearing it
    // frees the agent within this test.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(NavMeshAgentTest, The129thAgentIsANoOpAndRemovingOneFreesItsSlot)
{
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < NavMesh::kMaxAgents + 1; ++i) {
        // The agents stand on a grid 16 wide with one unit between neighbours: agent 17 is at (2,
        // 0, 2). The integer division for z is intended, as it keeps a row in line.
        agents.push_back(agentAt(Vec3(1.0f + (i % 16), 0.0f, 1.0f + static_cast<float>(i / 16))));
        mesh->addNavMeshAgent(agents.back());
    }
    // One agent more than the slots hold is turned away without an error. The caller can tell from
    // the null crowd and the index -1.
    NavMeshAgent* extra = agents.back();
    EXPECT_EQ(extra->getCrowd(), nullptr);
    EXPECT_EQ(extra->getAgentIndex(), -1);
    EXPECT_EQ(std::count(mesh->getAgents().begin(), mesh->getAgents().end(), extra), 0);

    mesh->removeNavMeshAgent(agents[5]);
    EXPECT_EQ(agents[5]->getCrowd(), nullptr);
    EXPECT_EQ(agents[5]->getAgentIndex(), -1);
    // A listed agent does not take the free slot a second time.
    const auto refs = agents[0]->getReferenceCount();
    // Slot 5 is free at this point, so a missing duplicate check would show as an agent in it and
    // as a raised reference count.
    mesh->addNavMeshAgent(agents[0]);
    EXPECT_EQ(agents[0]->getReferenceCount(), refs);
    EXPECT_EQ(mesh->getAgents()[5], nullptr);
    // The agent refused before now gets the freed slot 5, which shows that a refusal is not
    // remembered.
    mesh->addNavMeshAgent(extra);
    EXPECT_EQ(mesh->getAgents()[5], extra);
    EXPECT_NE(extra->getAgentIndex(), -1);
}

// Removal must go by whether the component is listed. The unchanged reference count shows that the
// listed agent was not released in the stranger's place.
TEST_F(NavMeshAgentTest, RemovingAnUnlistedAgentOrObstacleDoesNothing)
{
    NavMeshAgent* listed = agentAt(Vec3(2, 0, 2));
    mesh->addNavMeshAgent(listed);
    NavMeshAgent* stranger = agentAt(Vec3(3, 0, 3));
    NavMeshObstacle* obstacle = obstacleAt(Vec3(5, 0, 5));
    const auto refs = listed->getReferenceCount();
    mesh->removeNavMeshAgent(stranger);
    mesh->removeNavMeshObstacle(obstacle);
    mesh->removeNavMeshAgent(nullptr);
    EXPECT_EQ(mesh->getAgents()[0], listed);
    EXPECT_EQ(listed->getReferenceCount(), refs);
    EXPECT_NE(listed->getAgentIndex(), -1);
}

TEST_F(NavMeshAgentTest, AMoveBeforeJoiningIsSentAfterTheJoin)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    agent->move(Vec3(15, 0, 15));
    // A frame passes while the agent is unlisted, and the stored destination has to outlast it.
    run(1);
    mesh->addNavMeshAgent(agent);
    const dtCrowdAgent* crowdAgent = mesh->getCrowd()->getAgent(agent->getAgentIndex());
    // Joining places the agent in the crowd but does not send the move; the next update does. The
    // same crowd agent is read before and after, so the change comes from that update.
    EXPECT_EQ(crowdAgent->targetState, DT_CROWDAGENT_TARGET_NONE);
    run(1);
    EXPECT_NE(crowdAgent->targetState, DT_CROWDAGENT_TARGET_NONE);
    EXPECT_NEAR(crowdAgent->targetPos[0], 15.0f, 0.5f);
    EXPECT_NEAR(crowdAgent->targetPos[2], 15.0f, 0.5f);
}

// These agents are not added to the mesh, so the calls act on the component's own state and need
// no crowd. Pause and stop both end in state 0, and resume leads to 1 from either.
TEST_F(NavMeshAgentTest, PauseResumeAndStopSetTheState)
{
    struct Case {
        const char* name;
        std::vector<void (NavMeshAgent::*)()> calls;
        uint8_t state;
    };
    const Case cases[] = {
        {"pause then resume", {&NavMeshAgent::pause, &NavMeshAgent::resume}, 1},
        {"resume while walking", {&NavMeshAgent::resume}, 1},
        {"stop", {&NavMeshAgent::stop}, 0},
        {"pause", {&NavMeshAgent::pause}, 0},
        {"stop then resume", {&NavMeshAgent::stop, &NavMeshAgent::resume}, 1},
        {"complete a link while walking", {&NavMeshAgent::completeOffMeshLink}, 1},
    };
    for (const Case& c : cases) {
        NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
        for (auto call : c.calls) {
            (agent->*call)();
        }
        EXPECT_EQ(agent->getState(), c.state) << c.name;
    }
}

// The callback runs once per frame with the time since the move, in steps of 1/30 second. Because
// sending the move resets the time after the first callback, the series is 1/30, 1/30, 2/30 and
// not 1/30, 2/30, 3/30.
TEST_F(NavMeshAgentTest, StopHaltsTheCallbacksAndTheTimeCountsFromTheSentMove)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    mesh->addNavMeshAgent(agent);
    std::vector<float> times;
    agent->move(Vec3(15, 0, 2), [&](NavMeshAgent*, float t) { times.push_back(t); });
    run(3);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[0], 1.0f / 30.0f);
    // Sent in the first frame, after the callback: the time restarts there.
    EXPECT_FLOAT_EQ(times[1], 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(times[2], 2.0f / 30.0f);
    agent->stop();
    run(3);
    // Three more frames passed without a call, so the count is still that from before the stop.
    EXPECT_EQ(times.size(), 3u);
    // The stopped state reaches the crowd, which leaves the agent alone.
    EXPECT_EQ(mesh->getCrowd()->getAgent(agent->getAgentIndex())->state, DT_CROWDAGENT_STATE_INVALID);
}

// The turn depends on the length of the velocity. The slow diagonal has length 0.28 and leaves the
// node alone although its components add up to 0.4, while 0.31 along x turns it.
TEST_F(NavMeshAgentTest, OnlyAFastEnoughVelocityTurnsTheNode)
{
    struct Case {
        const char* name;
        Vec3 velocity;
        bool turns;
    };
    const Case cases[] = {
        {"slow diagonal", Vec3(0.2f, 0, 0.2f), false},
        {"just fast enough along x", Vec3(0.31f, 0, 0), true},
        {"along the reference axis", Vec3(0, 0, 1), false},
        {"against the reference axis", Vec3(0, 0, -1), true},
    };
    for (const Case& c : cases) {
        NavMeshAgent* agent = agentAt(Vec3(5, 0, 5));
        mesh->addNavMeshAgent(agent);
        dtCrowdAgent* crowdAgent = mesh->getCrowd()->getEditableAgent(agent->getAgentIndex());
        // The velocity is written straight into the Detour agent and no update runs before
        // syncToNode, so the crowd cannot change it first.
        crowdAgent->vel[0] = c.velocity.x;
        crowdAgent->vel[1] = c.velocity.y;
        crowdAgent->vel[2] = c.velocity.z;
        agent->syncToNode();
        const Quaternion q = agent->getOwner()->getRotationQuat();
        // The w of a rotation is the cosine of half its angle, so 0.999 tolerates about 5 degrees.
        // A quarter turn gives 0.71 and a half turn 0. The sign is dropped because q and -q are
        // the same rotation.
        const bool turned = std::fabs(q.w) < 0.999f;
        EXPECT_EQ(turned, c.turns) << c.name;
        if (turned) {
            // The node's forward axis now points along the velocity.
            Vec3 forward = q * Vec3(0, 0, 1);
            EXPECT_GT(forward.dot(c.velocity.getNormalized()), 0.99f) << c.name;
        }
        // The agent leaves before the next case, so the crowd holds one agent at a time and no
        // neighbour influences the result.
        mesh->removeNavMeshAgent(agent);
    }
}

// Asking for link data off a link is allowed and yields zero vectors, so a script must ask
// isOnOffMeshLink to tell this from a link at the origin.
TEST_F(NavMeshAgentTest, LinkDataWhileWalkingIsTwoZeroVectors)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    mesh->addNavMeshAgent(agent);
    agent->move(Vec3(10, 0, 2));
    run(5);
    agent->setAutoTraverseOffMeshLink(false);
    const OffMeshLinkData data = agent->getCurrentOffMeshLinkData();
    EXPECT_TRUE(data.startPosition.isZero());
    EXPECT_TRUE(data.endPosition.isZero());
    EXPECT_FALSE(agent->isOnOffMeshLink());
}

TEST_F(NavMeshAgentTest, AnAgentWalksFromAToBAroundAnObstacle)
{
    const Vec3 a(2.0f, 0.0f, 9.6f);
    const Vec3 b(17.0f, 0.0f, 9.6f);
    // The centre lies on the straight line from a to b, so an agent that ignored the obstacle
    // would walk right through it and fail the distance check.
    const Vec3 centre(9.6f, 0.0f, 9.6f);
    const float radius = 2.0f;
    NavMeshObstacle* obstacle = obstacleAt(centre, radius, 2.0f);
    mesh->addNavMeshObstacle(obstacle);
    // The tile cache cuts the obstacle out over the next updates.
    run(10);
    NavMeshAgent* agent = agentAt(a);
    mesh->addNavMeshAgent(agent);
    bool arrived = false;
    // The agent is stopped from inside its own move callback, so the component has to cope with a
    // state change while it is being updated.
    agent->move(b, [&](NavMeshAgent* self, float) {
        if (self->getOwner()->getPosition3D().distance(b) < 0.3f) {
            arrived = true;
            self->stop();
        }
    });
    float closest = 1e9f;
    // The frame limit, 20 seconds at 1/30 per step, turns an agent that got stuck into a failed
    // test instead of an endless loop.
    for (int frame = 0; frame < 600 && !arrived; ++frame) {
        run(1);
        const Vec3 p = agent->getOwner()->getPosition3D();
        // The height is set to zero, the same as the centre's, so the distance is measured on the
        // floor as the obstacle's radius is.
        closest = std::min(closest, Vec3(p.x, 0, p.z).distance(centre));
    }
    EXPECT_TRUE(arrived);
    EXPECT_GT(closest, radius);
    EXPECT_EQ(agent->getState(), NavMeshAgent::STATE_STOPPED);
}

// Two floors with a gap between x = 8 and x = 11, joined by one connection
// from the geometry file.
TEST_F(NavMeshAgentTest, AnAgentHeldOnALinkWaitsForTheScriptToCompleteIt)
{
    Mesh floors;
    // Each floor is a rectangle of four corners and two triangles: corners 0 to 3 span x from 0 to
    // 8, corners 4 to 7 span x from 11 to 19. No triangle joins them, so the connection is the way
    // across.
    floors.verts = {0, 0, 0, 8, 0, 0, 8, 0, 10, 0, 0, 10, 11, 0, 0, 19, 0, 0, 19, 0, 10, 11, 0, 10};
    floors.tris = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    const Bytes set = writeTileCacheSet(buildTileCacheSet(floors));
    // The fixture's member holds a reference, so the old mesh is released before the pointer is
    // replaced, and the new one is retained below.
    FW_SAFE_RELEASE_NULL(mesh);
    // The connection runs from (7, 0, 5) to (12, 0, 5), one unit inside the facing edge of either
    // floor, so both ends lie on walkable ground.
    mesh = meshFrom(set, connectionRow(7, 0, 5, 12, 0, 5, 0.5f, 1, 0, 1));
    ASSERT_NE(mesh, nullptr);
    mesh->retain();

    NavMeshAgent* agent = agentAt(Vec3(3, 0, 5));
    mesh->addNavMeshAgent(agent);
    const Vec3 b(16, 0, 5);
    agent->move(b);
    int frame = 0;
    // The wait ends as soon as the agent is on the link, so it can still be held near the start of
    // the crossing.
    for (; frame < 300 && !agent->isOnOffMeshLink(); ++frame) {
        run(1);
    }
    ASSERT_TRUE(agent->isOnOffMeshLink());
    const OffMeshLinkData link = agent->getCurrentOffMeshLinkData();
    EXPECT_NEAR(link.startPosition.x, 7.0f, 0.5f);
    EXPECT_NEAR(link.startPosition.z, 5.0f, 0.5f);
    EXPECT_NEAR(link.endPosition.x, 12.0f, 0.5f);
    EXPECT_NEAR(link.endPosition.z, 5.0f, 0.5f);

    // Held: the crowd no longer carries it across.
    agent->setAutoTraverseOffMeshLink(false);
    const Vec3 held = agent->getOwner()->getPosition3D();
    // Two seconds would be ample to cross the gap. The position is compared exactly, because a
    // held agent must not drift at all.
    run(60);
    EXPECT_TRUE(agent->isOnOffMeshLink());
    EXPECT_EQ(agent->getOwner()->getPosition3D(), held);

    // The script carries it over and hands it back.
    agent->getOwner()->setPosition3D(link.endPosition);
    // The node was moved to the far end before this call, so walking resumes on the second floor
    // with about 4 units left to b.
    agent->completeOffMeshLink();
    EXPECT_EQ(agent->getState(), NavMeshAgent::STATE_WALKING);
    for (frame = 0; frame < 300 && agent->getOwner()->getPosition3D().distance(b) > 0.5f; ++frame) {
        run(1);
    }
    EXPECT_LT(agent->getOwner()->getPosition3D().distance(b), 0.5f);
    EXPECT_FALSE(agent->isOnOffMeshLink());
}

TEST_F(NavMeshAgentTest, AgentsAndObstaclesForgetAMeshThatIsGone)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    NavMeshObstacle* obstacle = obstacleAt(Vec3(6, 0, 6));
    mesh->addNavMeshAgent(agent);
    mesh->addNavMeshObstacle(obstacle);
    // The extra references keep both components alive when the pool is cleared; without them the
    // checks below could read freed objects.
    agent->retain();
    obstacle->retain();
    FW_SAFE_RELEASE_NULL(mesh);
    // Clearing the pool drops the references still waiting there, so the mesh is destroyed now and
    // not at some later frame.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The components outlive the mesh and keep no Detour pointers.
    EXPECT_EQ(agent->getCrowd(), nullptr);
    EXPECT_EQ(agent->getAgentIndex(), -1);
    EXPECT_EQ(obstacle->getTileCache(), nullptr);
    EXPECT_EQ(obstacle->getObstacleID(), NavMeshObstacle::kNoObstacle);
    // Both syncs must do nothing without a mesh, since a leftover crowd pointer would be followed
    // here into freed memory.
    agent->syncToAgent();
    agent->syncToNode();
    EXPECT_TRUE(agent->getVelocity().isZero());
    agent->release();
    obstacle->release();
}

// The components are attached while the nodes are outside a running scene. Entering the scene puts
// them on its mesh and leaving takes them off, without direct calls to add or remove them.
TEST_F(NavMeshAgentTest, ComponentsJoinAndLeaveWithTheirNodesScene)
{
    Scene* scene = Scene::create();
    scene->setNavMesh(mesh);
    Node* walker = Node::create();
    walker->setPosition3D(Vec3(3, 0, 3));
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParameters());
    walker->addComponent(agent);
    Node* rock = Node::create();
    rock->setPosition3D(Vec3(8, 0, 8));
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 2);
    rock->addComponent(obstacle);
    scene->addChild(walker);
    scene->addChild(rock);

    scene->onEnter();
    EXPECT_NE(agent->getAgentIndex(), -1);
    EXPECT_NE(obstacle->getObstacleID(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(mesh->getAgents()[0], agent);
    scene->onExit();
    EXPECT_EQ(agent->getAgentIndex(), -1);
    EXPECT_EQ(obstacle->getObstacleID(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(mesh->getAgents()[0], nullptr);
    // The scene gives up the mesh while the test still has it, so the scene's later destruction
    // does not touch it.
    scene->setNavMesh(nullptr);
}

} // namespace
} // namespace fw::test

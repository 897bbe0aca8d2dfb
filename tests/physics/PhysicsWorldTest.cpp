// The world: pending changes, the step timing of its modes, group and mask
// rules, queries, and the copies between nodes and bodies under a moved scene.
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace fw::test {
namespace {

// Drives a physics world by hand, frame by frame, and compares the scene's nodes, the wrapper
// bodies and the Chipmunk space beneath them. Bodies attached to nodes wait as pending work until
// an update, or a query, brings them into the space; an update with zero time does that work and
// copies node positions into bodies without stepping. Tests therefore attach bodies and set their
// masks first, then update, then read the step count, the last step's length or the positions.
// Contact callbacks run in the middle of a step, so changes made there are checked once the step
// has returned.
class PhysicsWorldTest : public PhysicsTest {};

TEST_F(PhysicsWorldTest, AFrameWithoutTimeSyncsInButDoesNotStep)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(2, 2));
    Node* node = addNode(body, Vec2(10, 20));
    // Attaching the body has only queued it, so the space does not hold it until the update below.
    EXPECT_FALSE(inSpace(body));
    world->update(0, false);
    EXPECT_TRUE(inSpace(body));
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(body->getPosition(), Vec2(10, 20));

    // The simulation moves the body; without time nothing is written back.
    cpBodySetPosition(body->getCPBody(), cpv(40, 40));
    // The node's new place must win over the (40, 40) set in the simulation. Had the update
    // written back instead, both sides would read (40, 40).
    node->setPosition(15, 25);
    world->update(0, false);
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(body->getPosition(), Vec2(15, 25));
    EXPECT_EQ(node->getPosition(), Vec2(15, 25));
}

// Skipped frames are not lost: 0.1 + 0.2 + 0.3 = 0.6 seconds, times a speed of 2, makes the single
// step 1.2 long.
TEST_F(PhysicsWorldTest, UpdateRateSumsTheFramesItSkips)
{
    world->setUpdateRate(3);
    world->setSpeed(2);
    world->update(0.1f, false);
    world->update(0.2f, false);
    EXPECT_EQ(steps(), 0u);
    world->update(0.3f, false);
    EXPECT_EQ(steps(), 1u);
    EXPECT_NEAR(lastStep(), 1.2, 1e-6);

    // Choosing substeps puts the update rate back to 1, so the next frame steps at once. Its 0.5
    // seconds at speed 2 are 1.0, cut into two steps of 0.5, which takes the count from 1 to 3.
    world->setSubsteps(2);
    EXPECT_EQ(world->getUpdateRate(), 1);
    world->update(0.5f, false);
    EXPECT_EQ(steps(), 3u);
    EXPECT_NEAR(lastStep(), 0.5, 1e-6);

    // Out-of-range settings are ignored.
    world->setSpeed(-1);
    world->setUpdateRate(0);
    world->setSubsteps(0);
    EXPECT_EQ(world->getSpeed(), 2.0f);
    EXPECT_EQ(world->getUpdateRate(), 1);
    EXPECT_EQ(world->getSubsteps(), 2);
}

// The comparison is strict: saved time equal to one step does not run it. The second frame makes
// 2/60, so one step runs and 1/60 stays saved. Adding 0.04 gives about 0.0567, enough for three
// steps with about 0.0067 left over, hence a count of 4.
TEST_F(PhysicsWorldTest, FixedRateStepsOnlyOnceTheTimeExceedsAStep)
{
    world->setFixedUpdateRate(60);
    world->update(1.0f / 60.0f, false);
    EXPECT_EQ(steps(), 0u);
    world->update(1.0f / 60.0f, false);
    EXPECT_EQ(steps(), 1u);
    EXPECT_NEAR(lastStep(), 1.0 / 60.0, 1e-7);
    world->update(0.04f, false);
    EXPECT_EQ(steps(), 4u);
    // A rate of zero is refused and the 60 set above stays in force.
    world->setFixedUpdateRate(0);
    EXPECT_EQ(world->getFixedUpdateRate(), 60);
}

// In automatic mode a manual step does nothing. In manual mode the step takes exactly the time
// given, so the speed of 3 leaves 0.25 as it is.
TEST_F(PhysicsWorldTest, WithoutAutoStepTheGameStepsExactly)
{
    world->setSpeed(3);
    world->step(0.25f);
    EXPECT_EQ(steps(), 0u);
    world->setAutoStep(false);
    // The scene leaves the world alone now.
    scene->stepPhysicsAndNavigation(0.5f);
    EXPECT_EQ(steps(), 0u);
    world->step(0.25f);
    EXPECT_EQ(steps(), 1u);
    EXPECT_DOUBLE_EQ(lastStep(), 0.25);
    world->setAutoStep(true);
    // Automatic stepping applies the speed again: 0.5 * 3 = 1.5. The 0.5 seconds passed while it
    // was off are not made up for, or the step would be 3.0 long.
    scene->stepPhysicsAndNavigation(0.5f);
    EXPECT_EQ(steps(), 2u);
    EXPECT_DOUBLE_EQ(lastStep(), 1.5);
}

TEST_F(PhysicsWorldTest, ABodyAddedAndRemovedBeforeTheUpdateNeverEntersTheSpace)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(2, 2));
    // The test's own reference keeps the body readable after the node has let it go.
    body->retain();
    Node* node = addNode(body, Vec2::ZERO);
    node->setPhysicsBody(nullptr);
    world->update(0.1f, false);
    EXPECT_EQ(cpBodyGetSpace(body->getCPBody()), nullptr);
    EXPECT_TRUE(world->getAllBodies().empty());
    EXPECT_EQ(body->getWorld(), nullptr);
    body->release();

    // By tag.
    PhysicsBody* tagged = PhysicsBody::createBox(Size(2, 2));
    tagged->setTag(7);
    addNode(tagged, Vec2::ZERO);
    // Lookup by tag covers bodies still waiting to enter, as no update has run since this one was
    // attached.
    EXPECT_EQ(world->getBody(7), tagged);
    world->removeBody(7);
    EXPECT_EQ(world->getBody(7), nullptr);
}

TEST_F(PhysicsWorldTest, ARemovalInsideAContactCallbackWaitsForTheNextUpdate)
{
    Drop d = drop();
    // Contact events depend on these masks; all bits are set on both bodies so the pair is
    // reported.
    d.ball->setContactTestBitmask(-1);
    d.floor->setContactTestBitmask(-1);
    bool stillInSpace = false;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        // Chipmunk's space is locked while it steps, so the body cannot be taken out here. The
        // wrapper forgets its world at once, while the space keeps the body.
        world->removeBody(d.ball);
        stillInSpace = inSpace(d.ball);
        return true;
    };
    listen(listener);
    int frames = 0;
    // Ends on the frame whose callback removed the ball; the cap of 120 frames keeps a contact
    // that never comes from hanging the test.
    while (d.ball->getWorld() && frames++ < 120) {
        run(1);
    }
    ASSERT_EQ(d.ball->getWorld(), nullptr);
    EXPECT_TRUE(stillInSpace);
    EXPECT_TRUE(inSpace(d.ball));
    // The end of the step was not enough to take the body out; the next update does it, even with
    // no time to simulate.
    world->update(0, false);
    EXPECT_FALSE(inSpace(d.ball));
}

TEST_F(PhysicsWorldTest, ShapeAndKindChangesInsideAStepLandAfterIt)
{
    Drop d = drop();
    d.ball->setContactTestBitmask(-1);
    d.floor->setContactTestBitmask(-1);
    PhysicsShape* shape = d.ball->getFirstShape();
    // The ball gives up the shape during the step, so the test holds it for the checks afterwards.
    shape->retain();
    PhysicsShape* added = PhysicsShapeCircle::create(0.5f);
    bool called = false;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        called = true;
        d.ball->removeShape(shape);
        d.floor->addShape(added);
        // Switched on and off again within one step: the last request counts, and the floor ends
        // up kinematic. Chipmunk refuses a mass on a body that is not dynamic, so the mass set in
        // between must not reach it directly.
        d.floor->setDynamic(true);
        // Still kinematic in the simulation until the step ends.
        d.floor->setMass(3);
        d.floor->setDynamic(false);
        d.ball->setDynamic(false);
        return true;
    };
    listen(listener);
    for (int frames = 0; !called && frames < 120; ++frames) {
        run(1);
    }
    ASSERT_TRUE(called);
    // Unlike the removal of a body, these changes are in place as soon as the stepping update
    // returns; no further update is needed.
    EXPECT_EQ(cpShapeGetSpace(shape->getCPShapes()[0]), nullptr);
    EXPECT_EQ(shape->getBody(), nullptr);
    EXPECT_EQ(cpShapeGetSpace(added->getCPShapes()[0]), world->getSpace());
    EXPECT_EQ(cpShapeGetBody(added->getCPShapes()[0]), d.floor->getCPBody());
    EXPECT_EQ(cpBodyGetType(d.ball->getCPBody()), CP_BODY_TYPE_KINEMATIC);
    EXPECT_EQ(cpBodyGetType(d.floor->getCPBody()), CP_BODY_TYPE_KINEMATIC);
    shape->release();
}

// One row of the filter table. The ball takes groupA and categoryA, the floor groupB and
// collisionB; the opposite masks keep their defaults. Category 1 against collision mask 2 shares
// no bit, so masks alone would keep that pair apart.
struct FilterCase {
    const char* name;
    int groupA, groupB;
    int categoryA, collisionB;
    bool collides;
};

TEST_F(PhysicsWorldTest, GroupsAndMasksDecideCollisions)
{
    const FilterCase cases[] = {
        {"defaults", 0, 0, -1, -1, true},
        {"masks apart", 0, 0, 1, 2, false},
        {"same positive group beats the masks", 3, 3, 1, 2, true},
        {"same negative group never", -2, -2, -1, -1, false},
        {"different groups use the masks", 3, 4, 1, 2, false},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one world and scene, so the last row's ball and floor must go before new
        // ones are dropped.
        world->removeAllBodies();
        scene->removeAllChildren();
        Drop d = drop();
        d.ball->setGroup(c.groupA);
        d.floor->setGroup(c.groupB);
        d.ball->setCategoryBitmask(c.categoryA);
        d.floor->setCollisionBitmask(c.collisionB);
        // Two seconds of frames, enough to tell the outcomes apart: a ball of radius 1 rests with
        // its centre near 1, or has fallen through the floor to below -10.
        run(120);
        if (c.collides) {
            EXPECT_NEAR(d.ball->getPosition().y, 1.0f, 0.15f);
        } else {
            EXPECT_LT(d.ball->getPosition().y, -10.0f);
        }
    }
}

TEST_F(PhysicsWorldTest, QueriesReportShapesAndStopWhenAsked)
{
    std::vector<PhysicsBody*> bodies;
    for (int i = 0; i < 3; ++i) {
        PhysicsBody* body = PhysicsBody::createBox(Size(4, 4));
        body->setTag(i);
        addNode(body, Vec2(0, 0));
        bodies.push_back(body);
    }
    // The queries bring pending bodies in first.
    int calls = 0;
    // The return value does not end a point query: the callback answers false each time and is
    // still called for all three boxes.
    world->queryPoint(
        [&](PhysicsWorld&, PhysicsShape&, void* data) {
            EXPECT_EQ(data, &calls);
            ++calls;
            return false;
        },
        Vec2(1, 1), &calls);
    EXPECT_EQ(calls, 3);

    calls = 0;
    // False ends a rectangle query. The first call compares 1 with 5 and so returns false, leaving
    // the count at 1.
    world->queryRect([&](PhysicsWorld&, PhysicsShape&, void*) { return ++calls == 5; }, Rect(-1, -1, 2, 2), nullptr);
    EXPECT_EQ(calls, 1);

    calls = 0;
    PhysicsRayCastInfo seen;
    world->rayCast(
        [&](PhysicsWorld&, const PhysicsRayCastInfo& info, void*) {
            // The three boxes coincide, so the values below hold whichever one the ray reports
            // first.
            seen = info;
            ++calls;
            return false;
        },
        Vec2(-10, 0), Vec2(10, 0), nullptr);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(seen.shape, nullptr);
    // The boxes reach from -2 to 2, so the ray from -10 enters at x = -2 after 8 of its 20 units,
    // a fraction of 0.4. The normal points back towards the ray's start.
    EXPECT_NEAR(seen.contact.x, -2, 1e-4);
    EXPECT_NEAR(seen.fraction, 0.4f, 1e-5);
    EXPECT_EQ(seen.normal, Vec2(-1, 0));
    EXPECT_EQ(seen.start, Vec2(-10, 0));
    EXPECT_EQ(seen.end, Vec2(10, 0));

    EXPECT_EQ(world->getShapes(Vec2(1, 1)).size(), 3);
    EXPECT_EQ(world->getShapes(Vec2(10, 10)).size(), 0);
    EXPECT_NE(world->getShape(Vec2(1, 1)), nullptr);
    EXPECT_EQ(world->getShape(Vec2(10, 10)), nullptr);
}

// The clockwise angle, in degrees, that a node's x axis makes on the screen.
float screenRotationOf(const Node* node)
{
    const Mat4 toWorld = node->getNodeToWorldTransform();
    // Elements 0 and 1 are the node's x axis in the world. With y pointing up, atan2 counts
    // anticlockwise, so y is negated. An even scale lengthens both elements alike and cancels out.
    return static_cast<float>(std::atan2(-toWorld.m[1], toWorld.m[0]) * 180.0 / M_PI);
}

// Signed difference by the shorter way round, from -180 to 180 degrees: 359 against 1 gives -2,
// not 358. Angles that differ by whole turns therefore count as equal.
float turnBetween(float a, float b)
{
    return static_cast<float>(std::remainder(static_cast<double>(a) - b, 360.0));
}

// The walks that copy transforms between nodes and bodies take the scene's own
// transform once, as the nodes do: a body stays on its node wherever the scene
// is put, both after a step and after the game moves the node.
TEST_F(PhysicsWorldTest, BodiesStayOnTheirNodesInAMovedTurnedOrScaledScene)
{
    const struct {
        const char* name;
        Vec2 position;
        float rotation;
        float scale;
    } cases[] = {
        {"still", Vec2::ZERO, 0, 1},
        {"moved", Vec2(120, -45), 0, 1},
        {"turned about its origin", Vec2::ZERO, 30, 1},
        {"moved and turned", Vec2(-80, 60), -50, 1},
        {"moved, turned and scaled", Vec2(120, -45), 70, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* moved = Scene::createWithPhysics();
        ASSERT_NE(moved, nullptr);
        auto* movedWorld = static_cast<PhysicsWorld*>(moved->getPhysicsWorld());
        cpHastySpaceSetThreads(movedWorld->getSpace(), 1);
        // Without gravity the velocity set below stays constant, so the distance covered can be
        // worked out exactly.
        movedWorld->setGravity(Vec2::ZERO);
        moved->setPosition(c.position);
        moved->setRotation(c.rotation);
        moved->setScale(c.scale);

        // The body's node is a child of a child of the scene.
        Node* outer = Node::create();
        outer->setPosition(30, 20);
        outer->setRotation(15);
        moved->addChild(outer);
        Node* node = Node::create();
        node->setContentSize(Size(20, 10));
        // Turned about its centre, as the body is.
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(-10, 40);
        outer->addChild(node);
        PhysicsBody* body = PhysicsBody::createBox(Size(20, 10));
        node->setPhysicsBody(body);

        const auto expectTogether = [&](const char* when) {
            SCOPED_TRACE(when);
            // The middle of the 20 by 10 node, which is where the body's own position lies.
            const Vec2 centre = node->convertToWorldSpace(Vec2(10, 5));
            EXPECT_NEAR(body->getPosition().x, centre.x, 1e-2f);
            EXPECT_NEAR(body->getPosition().y, centre.y, 1e-2f);
            EXPECT_NEAR(turnBetween(body->getRotation(), screenRotationOf(node)), 0, 1e-2f);
        };

        movedWorld->update(0, false);
        expectTogether("copied in");

        // Body to node: the step moves the body on the screen, and the node
        // follows it there.
        const Vec2 before = node->convertToWorldSpace(Vec2(10, 5));
        const float turnedBefore = screenRotationOf(node);
        // Velocities are in world units even in the scaled scene: half a second gives (20, -10)
        // and 22.5 degrees.
        body->setVelocity(Vec2(40, -20));
        body->setAngularVelocity(static_cast<float>(-M_PI / 4)); // 45 degrees a second, clockwise
        movedWorld->update(0.5f, true);
        expectTogether("after a step");
        const Vec2 after = node->convertToWorldSpace(Vec2(10, 5));
        EXPECT_NEAR(after.x - before.x, 20, 1e-2f);
        EXPECT_NEAR(after.y - before.y, -10, 1e-2f);
        EXPECT_NEAR(turnBetween(screenRotationOf(node), turnedBefore), 22.5f, 1e-2f);

        // Node to body: the game moves and turns the node and its parent.
        body->setVelocity(Vec2::ZERO);
        body->setAngularVelocity(0);
        node->setPosition(25, -35);
        node->setRotation(40);
        // Turning the parent moves the node on the screen while its own position stays the same,
        // so the copy has to go through the whole chain of parents.
        outer->setRotation(-20);
        movedWorld->update(0, false);
        expectTogether("after the game moved the node");
    }
}

TEST_F(PhysicsWorldTest, ABodyMovesToTheWorldOfItsNewScene)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(2, 2));
    Node* node = addNode(body, Vec2::ZERO);
    world->update(0, false);
    ASSERT_TRUE(inSpace(body));

    Scene* other = Scene::createWithPhysics();
    auto* otherWorld = static_cast<PhysicsWorld*>(other->getPhysicsWorld());
    // Keeps the node, and the body on it, alive between leaving one parent and joining the next.
    node->retain();
    node->removeFromParent();
    other->addChild(node);
    node->release();
    // Not running scenes: the game moves the body itself.
    otherWorld->addBody(body);
    EXPECT_EQ(body->getWorld(), otherWorld);
    // The old space has let go without an update of the old world, while entry into the new space
    // still waits for one. A Chipmunk body can be in one space at a time.
    EXPECT_FALSE(inSpace(body));
    EXPECT_TRUE(world->getAllBodies().empty());
    otherWorld->update(0, false);
    EXPECT_EQ(cpBodyGetSpace(body->getCPBody()), otherWorld->getSpace());
}

} // namespace
} // namespace fw::test

// The component that ties a node to a physics object: its place in the
// world's list, the two sync directions, scale and offset, and joining and
// leaving a scene's world.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/ScenePhysics.h"
#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "Physics3DTestSupport.h"
#include "physics3d/Physics3DComponent.h"

namespace fw::test {
namespace {

using SyncFlag = Physics3DComponent::SyncFlag;

// Checks how a component carries positions between a node and a Bullet object, and when it belongs
// to a world. Most tests build a node, body and component outside any scene and join a world by
// hand, so each copy can be watched alone. A world step copies node to body, simulates, then
// copies body to node, with the sync flag deciding which copies take place. A second fixture
// enters a real scene, where joining and leaving follow the node.
class Physics3DComponentTest : public Physics3DTest {
protected:
    // Nodes start the director; a later test on a GL context of its own
    // must not find this one, which knows nothing of that context.
    void TearDown() override
    {
        Physics3DTest::TearDown();
        purgeDirector();
    }

    // A node carrying a component over a unit box body of mass 1.
    struct Carrier {
        Node* node;
        Physics3DComponent* component;
        Physics3DRigidBody* body;
    };
    Carrier carrier(const Vec3& at, const Vec3& offset = Vec3::ZERO)
    {
        Carrier c;
        c.node = Node::create();
        c.node->setPosition3D(at);
        // The body starts at the origin and not at the node's place; that gap lets a test see
        // which side was copied to the other.
        c.body = boxBody(1, Vec3::ZERO, Vec3(1, 1, 1), true);
        c.component = Physics3DComponent::create(c.body, offset);
        c.node->addComponent(c.component);
        return c;
    }

    // The matrix is stored by columns, so the translation sits in elements 12 to 14.
    static Vec3 origin(const Mat4& m) { return Vec3(m.m[12], m.m[13], m.m[14]); }
};

TEST_F(Physics3DComponentTest, ChildrenSyncBeforeTheirAncestors)
{
    for (const bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parent joins first" : "child joins first");
        // A world for each pass, so the lists start empty and hold nothing from the pass before.
        Physics3DWorld* fresh = Physics3DWorld::create(nullptr);
        Carrier parent = carrier(Vec3::ZERO);
        Carrier child = carrier(Vec3(0, 1, 0));
        parent.node->addChild(child.node);
        if (parentFirst) {
            parent.component->addToPhysicsWorld(fresh);
            child.component->addToPhysicsWorld(fresh);
        } else {
            child.component->addToPhysicsWorld(fresh);
            parent.component->addToPhysicsWorld(fresh);
        }
        // The list runs from the latest to join back to the earliest. With the parent joining
        // first the child heads the list; with the child joining first the parent does.
        const std::vector<Physics3DComponent*> expected =
            parentFirst ? std::vector<Physics3DComponent*>{child.component, parent.component}
                        : std::vector<Physics3DComponent*>{parent.component, child.component};
        EXPECT_EQ(fresh->getPhysicsComponents(), expected);
        // Joining twice changes nothing.
        child.component->addToPhysicsWorld(fresh);
        EXPECT_EQ(fresh->getPhysicsComponents(), expected);
        // Counts the bodies as well: the repeated join has not entered the child's body a second
        // time.
        EXPECT_EQ(fresh->getPhysicsObjects().size(), 2u);
    }
}

// The node starts at (4, 10, 0) and the body at the origin, so after one step x alone tells
// whether the body was moved to its node: 4 if it was, 0 if not. Under BOTH, the node takes the
// place the body has fallen to.
TEST_F(Physics3DComponentTest, SyncFlagChoosesWhichSideFollows)
{
    struct Case {
        SyncFlag flag;
        bool bodyFollowsNode;
        bool nodeFollowsBody;
    };
    const Case cases[] = {
        {SyncFlag::BOTH, true, true},
        {SyncFlag::NODE_TO_PHYSICS, true, false},
        {SyncFlag::PHYSICS_TO_NODE, false, true},
        {SyncFlag::NONE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flag));
        Physics3DWorld* fresh = Physics3DWorld::create(nullptr);
        Carrier n = carrier(Vec3(4, 10, 0));
        n.component->setSyncFlag(c.flag);
        n.component->addToPhysicsWorld(fresh);
        fresh->stepSimulate(1.0f / 60);

        const Vec3 body = origin(n.body->getWorldTransform());
        // Falling from where it started: near the node, or near the origin.
        EXPECT_NEAR(body.x, c.bodyFollowsNode ? 4.0f : 0.0f, 1e-4f);
        // The body falls in every case, so its height is compared with the height it fell from.
        EXPECT_LT(body.y, c.bodyFollowsNode ? 10.0f : 0.0f);
        const Vec3 node = n.node->getPosition3D();
        if (c.nodeFollowsBody) {
            expectVec3Near(node, body, 1e-4f);
        } else {
            expectVec3Near(node, Vec3(4, 10, 0));
        }
    }
}

// The flag governs the copies made by a world step. With NONE set, both explicit calls still copy.
TEST_F(Physics3DComponentTest, DirectSyncWorksWhateverTheFlag)
{
    Carrier n = carrier(Vec3(1, 2, 3));
    n.component->setSyncFlag(SyncFlag::NONE);
    n.component->syncNodeToPhysics();
    expectVec3Near(origin(n.body->getWorldTransform()), Vec3(1, 2, 3));
    // Moves the Bullet body directly, so the node knows nothing of it until the call below.
    n.body->getRigidBody()->getWorldTransform().setOrigin(btVector3(5, 6, 7));
    n.component->syncPhysicsToNode();
    expectVec3Near(n.node->getPosition3D(), Vec3(5, 6, 7));
}

// Each step puts the body back at the node before simulating, so the drop is measured from the
// latest stop and the distances do not add up. The node is not written to and keeps its exact
// place.
TEST_F(Physics3DComponentTest, NodeMovedBetweenStepsCarriesTheBodyOnly)
{
    Carrier n = carrier(Vec3(0, 10, 0));
    n.component->setSyncFlag(SyncFlag::NODE_TO_PHYSICS);
    n.component->addToPhysicsWorld(world);
    const Vec3 stops[] = {Vec3(3, 10, 0), Vec3(-2, 4, 1), Vec3(0, 0, -5)};
    for (const Vec3& stop : stops) {
        n.node->setPosition3D(stop);
        run(1);
        // One step of falling from where the node was put.
        const Vec3 body = origin(n.body->getWorldTransform());
        EXPECT_NEAR(body.x, stop.x, 1e-4f);
        EXPECT_NEAR(body.z, stop.z, 1e-4f);
        EXPECT_LT(body.y, stop.y);
        EXPECT_GT(body.y, stop.y - 0.1f);
        expectVec3Near(n.node->getPosition3D(), stop);
    }
}

TEST_F(Physics3DComponentTest, ColliderFollowsItsNodeBothWays)
{
    Node* node = Node::create();
    node->setPosition3D(Vec3(1, 2, 3));
    Physics3DCollider* collider = Physics3DCollider::create(Physics3DShape::createSphere(1));
    ASSERT_NE(collider, nullptr);
    auto* component = Physics3DComponent::create(collider, Vec3(0, 1, 0));
    node->addComponent(component);
    // Read before the copy, so the check below can see that the copy changed it.
    const int revision = collider->getGhostObject()->getUpdateRevisionInternal();
    component->syncNodeToPhysics();
    // The offset is taken off on the way to the collider, (1, 2, 3) to (1, 1, 3), and added on the
    // way back, (-4, 0, 0) to (-4, 1, 0).
    expectVec3Near(origin(collider->getWorldTransform()), Vec3(1, 1, 3));
    // The broadphase learns of the move through the revision.
    EXPECT_NE(collider->getGhostObject()->getUpdateRevisionInternal(), revision);
    collider->setWorldTransform(translation(Vec3(-4, 0, 0)));
    component->syncPhysicsToNode();
    expectVec3Near(node->getPosition3D(), Vec3(-4, 1, 0));
}

// Bullet expects a body's transform to hold rotation and position without scale. The node's scale
// of 2 is left out of the copy, and the copy back must not reset it to 1.
TEST_F(Physics3DComponentTest, NodeScaleStaysOnTheNode)
{
    Carrier n = carrier(Vec3(1, 2, 3));
    n.node->setScale(2);
    n.component->syncNodeToPhysics();
    const Mat4 body = n.body->getWorldTransform();
    expectVec3Near(origin(body), Vec3(1, 2, 3));
    for (int axis = 0; axis < 3; ++axis) {
        // One axis of the body's basis; a length of 1 shows that no scale came along.
        const Vec3 column(body.m[axis * 4], body.m[axis * 4 + 1], body.m[axis * 4 + 2]);
        EXPECT_NEAR(column.length(), 1.0f, 1e-5f);
    }
    n.component->syncPhysicsToNode();
    EXPECT_FLOAT_EQ(n.node->getScaleX(), 2);
    expectVec3Near(n.node->getPosition3D(), Vec3(1, 2, 3), 1e-4f);
}

// For an unturned body, the node's place is the body's plus the offset: a node at height 5 puts
// the body at 4, and a body at (2, 0, 0) puts the node at (2, 1, 0).
TEST_F(Physics3DComponentTest, OffsetPutsTheNodeAboveTheBody)
{
    Carrier n = carrier(Vec3(0, 5, 0), Vec3(0, 1, 0));
    n.component->syncNodeToPhysics();
    expectVec3Near(origin(n.body->getWorldTransform()), Vec3(0, 4, 0));
    n.body->getRigidBody()->getWorldTransform().setOrigin(btVector3(2, 0, 0));
    n.component->syncPhysicsToNode();
    expectVec3Near(n.node->getPosition3D(), Vec3(2, 1, 0));
}

TEST_F(Physics3DComponentTest, EndedComponentLeavesTheWorldsList)
{
    Carrier n = carrier(Vec3::ZERO);
    n.component->addToPhysicsWorld(world);
    ASSERT_EQ(world->getPhysicsComponents().size(), 1u);
    n.node->removeComponent(n.component);
    // Drops the references still held by the autorelease pool, so a component kept alive by
    // nothing else is destroyed here. The pointers in n may dangle from this point on.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(world->getPhysicsComponents().empty());
    // A step goes through the component list, so an entry left behind would be used here.
    run(1);
}

// Works on a scene that has been entered, with the 3D factory installed, so components join and
// leave through the scene and not by hand. The fixture owns a reference to the scene; the world
// pointer is borrowed from it.
class Physics3DSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears whatever factory an earlier test left. The 3D one must be in place before the
        // scene is created, since the scene gets its world from it.
        ScenePhysicsFactory::uninstall();
        Physics3DWorld::installSceneFactory();
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        world = dynamic_cast<Physics3DWorld*>(scene->getPhysics3DWorld());
        ASSERT_NE(world, nullptr);
        // Entered by hand, as no director runs the scene; nodes added from now on enter at once.
        scene->onEnter();
    }

    void TearDown() override
    {
        ScenePhysicsFactory::uninstall();
        // GoogleTest calls TearDown even when SetUp stopped at a failed assertion, so the scene
        // may be null.
        if (scene) {
            scene->onExit();
            scene->release();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        purgeDirector();
    }

    bool inWorld(Physics3DObject* object) const
    {
        const auto& objects = world->getPhysicsObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }

    Scene* scene = nullptr;
    Physics3DWorld* world = nullptr;
};

TEST_F(Physics3DSceneTest, SceneMadeWithPhysicsHasTheDefaultWorld)
{
    EXPECT_EQ(world->getGravity(), Vec3(0, -9.8f, 0));
    EXPECT_FALSE(world->isDebugDrawEnabled());
}

TEST_F(Physics3DSceneTest, NodeJoinsOnEnterAndStaysOutAfterLeaving)
{
    Node* node = Node::create();
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    auto* component = Physics3DComponent::create(body);
    node->addComponent(component);
    EXPECT_EQ(component->getName(), "___Physics3DComponent___");

    scene->addChild(node);
    EXPECT_TRUE(inWorld(body));
    EXPECT_EQ(body->getPhysicsWorld(), world);
    EXPECT_EQ(world->getPhysicsComponents().size(), 1u);

    // The scene gives up its reference on removal; this one carries the node over until it is
    // added again.
    node->retain();
    node->removeFromParent();
    EXPECT_FALSE(inWorld(body));
    EXPECT_TRUE(world->getPhysicsComponents().empty());
    // The body still names its world although the world no longer lists it, so this link does not
    // tell whether the body is being simulated.
    EXPECT_EQ(body->getPhysicsWorld(), world);
    EXPECT_FALSE(component->isEnabled());

    scene->addChild(node);
    node->release();
    // Leaving has disabled the component, and entering the scene again does not enable it, so the
    // body stays out.
    EXPECT_FALSE(inWorld(body));
    // Enabling puts the body back, unlisted.
    component->setEnabled(true);
    EXPECT_TRUE(inWorld(body));
    EXPECT_TRUE(world->getPhysicsComponents().empty());
}

} // namespace
} // namespace fw::test

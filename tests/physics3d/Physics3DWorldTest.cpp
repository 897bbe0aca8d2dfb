// The world: the ghost pair tracking colliders need, contact callbacks, ray
// casts, the fixed step, teardown, and a world made bare.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <string>
#include <vector>

#include "Physics3DTestSupport.h"
#include "physics3d/Physics3DComponent.h"
#include "physics3d/Physics3DConstraint.h"

namespace fw::test {
namespace {

// Reads the pair cache's installed ghost pair callback, which the library
// keeps without a getter.
struct PairCachePeek : btHashedOverlappingPairCache {
    static btOverlappingPairCallback* installed(Physics3DWorld* world)
    {
        // The member is protected, and naming it through the derived struct is what grants access.
        // The resulting pointer still has the base class's type, so it can be applied to a cache
        // that is not a PairCachePeek.
        auto member = &PairCachePeek::m_ghostPairCallback;
        // The cast is unchecked: it holds only while the world's broadphase uses Bullet's hashed
        // pair cache.
        auto* cache = static_cast<btHashedOverlappingPairCache*>(
            world->getBulletWorld()->getBroadphase()->getOverlappingPairCache());
        return cache->*member;
    }
};

class Physics3DWorldTest : public Physics3DTest {
protected:
    // One callback invocation. It keeps the number of contact points rather than the points, since
    // the info is only passed by reference for the call.
    struct Call {
        std::string who;
        Physics3DObject* objA;
        Physics3DObject* objB;
        size_t points;
    };
    // Sets the object's collision callback to one that appends to the shared list, so the order of
    // entries is the order of calls. The label is captured by value, because the argument may be a
    // temporary.
    void record(Physics3DObject* object, const std::string& who)
    {
        object->setCollisionCallback([this, who](const Physics3DCollisionInfo& info) {
            calls.push_back({who, info.objA, info.objB, info.collisionPointList.size()});
        });
    }
    std::vector<Call> calls;
};

TEST_F(Physics3DWorldTest, GhostPairTrackingFollowsTheColliders)
{
    world->addPhysics3DObject(boxBody(1, Vec3::ZERO));
    run(1);
    EXPECT_EQ(PairCachePeek::installed(world), nullptr);

    Physics3DCollider* collider = Physics3DCollider::create(Physics3DShape::createSphere(1));
    ASSERT_NE(collider, nullptr);
    world->addPhysics3DObject(collider);
    // Adding a collider only makes tracking due; the callback is installed by the next step.
    // Removal below works the same way, so each change is checked both before and after a step.
    EXPECT_EQ(PairCachePeek::installed(world), nullptr);
    run(1);
    EXPECT_NE(PairCachePeek::installed(world), nullptr);
    // With the tracking in place the collider sees the body it overlaps.
    EXPECT_EQ(collider->getOverlappingCount(), 1);

    world->removePhysics3DObject(collider);
    EXPECT_NE(PairCachePeek::installed(world), nullptr);
    run(1);
    EXPECT_EQ(PairCachePeek::installed(world), nullptr);
}

TEST_F(Physics3DWorldTest, OnlyTheBodyWithACallbackHearsEachManifoldOncePerStep)
{
    Stack s = stack();
    record(s.box, "box");
    // Too far away at x = 50 to touch anything, so the box on the floor remains the only contact.
    // It also changes the world's object list after the callback was set.
    world->addPhysics3DObject(boxBody(0, Vec3(50, 0, 0)));
    for (int step = 1; step <= 3; ++step) {
        run(1);
        const std::vector<const btPersistentManifold*> manifolds = touchingManifolds();
        // Must hold before the checks below index the first manifold and take the last call.
        ASSERT_EQ(manifolds.size(), 1u);
        ASSERT_EQ(calls.size(), static_cast<size_t>(step));
        EXPECT_EQ(calls.back().who, "box");
        // The pair's order is the manifold's, not who has the callback, so objA may well be the
        // floor although only the box listens.
        EXPECT_EQ(calls.back().objA, world->getPhysicsObject(manifolds[0]->getBody0()));
        EXPECT_EQ(calls.back().objB, world->getPhysicsObject(manifolds[0]->getBody1()));
        EXPECT_EQ(calls.back().points, static_cast<size_t>(manifolds[0]->getNumContacts()));
        EXPECT_GT(calls.back().points, 0u);
    }
}

TEST_F(Physics3DWorldTest, FirstBodysCallbackRunsBeforeTheSecondsWithTheSameInfo)
{
    Stack s = stack();
    record(s.floor, "floor");
    record(s.box, "box");
    // Registered again so the world sees the new callbacks.
    world->removePhysics3DObject(s.box);
    // The box survives between removal and this call because the pool still holds a reference to
    // it.
    world->addPhysics3DObject(s.box);
    run(1);
    ASSERT_EQ(calls.size(), 2u);
    // Bullet decides which body comes first in the manifold, so the expected first listener is
    // worked out from the reported pair instead of being assumed.
    const std::string first = calls[0].objA == s.floor ? "floor" : "box";
    EXPECT_EQ(calls[0].who, first);
    EXPECT_NE(calls[1].who, first);
    EXPECT_EQ(calls[0].objA, calls[1].objA);
    EXPECT_EQ(calls[0].objB, calls[1].objB);
    EXPECT_EQ(calls[0].points, calls[1].points);
}

TEST_F(Physics3DWorldTest, CallbackOnARegisteredBodyWaitsForTheNextAddOrRemove)
{
    Stack s = stack();
    // This step uses up the change left by the two adds. Without it the callback set next would
    // still be noticed, as no add or remove would have been processed yet.
    run(1);
    record(s.box, "box");
    run(2);
    EXPECT_TRUE(calls.empty());
    // Touches nothing; adding it is only the change that makes the world look for callbacks again.
    Physics3DRigidBody* far = boxBody(0, Vec3(50, 0, 0));
    world->addPhysics3DObject(far);
    run(1);
    EXPECT_EQ(calls.size(), 1u);
    world->removePhysics3DObject(far);
    s.box->setCollisionCallback(nullptr);
    calls.clear();
    run(1);
    // Cleared, but the world keeps asking until the next change; nothing calls.
    EXPECT_TRUE(calls.empty());
}

TEST_F(Physics3DWorldTest, CallbackMayRemoveBodiesAndReplaceItself)
{
    Stack s = stack();
    // Stands at x = 3 on both the wide floor, which reaches x = 5, and the small one added below,
    // so its contacts are in the same step as the box's.
    Physics3DRigidBody* other = boxBody(1, Vec3(3, 0.5f, 0));
    world->addPhysics3DObject(other);
    Physics3DRigidBody* otherFloor = boxBody(0, Vec3(3, -0.5f, 0), Vec3(2, 1, 2));
    world->addPhysics3DObject(otherFloor);
    int calledOnce = 0;
    // The only references to the bodies are the world's: removing them ends them.
    s.box->setCollisionCallback([&, box = s.box](const Physics3DCollisionInfo&) {
        ++calledOnce;
        // Runs while the world is reporting the step's contacts, and the other contacts may name
        // the bodies that end here, so reporting has to cope with objects that vanish midway.
        world->removePhysics3DObject(other);
        world->removePhysics3DObject(otherFloor);
        // Replaces the function that is still running, so it comes last: nothing after it uses the
        // captures.
        box->setCollisionCallback(nullptr);
    });
    // No step has run since the adds, so the world still picks up the callback set after them.
    PoolManager::getInstance()->getCurrentPool()->clear();
    run(2);
    EXPECT_EQ(calledOnce, 1);
    // The floor and the box are left.
    EXPECT_EQ(world->getPhysicsObjects().size(), 2u);
}

TEST_F(Physics3DWorldTest, RayCastAnswersTheRegisteredOwnerOrLeavesTheResult)
{
    Stack s = stack();
    const Vec3 keptPosition(7, 7, 7);
    const Vec3 keptNormal(8, 8, 8);
    Physics3DWorld::HitResult result;
    result.hitPosition = keptPosition;
    result.hitNormal = keptNormal;
    // Filled in beforehand to show what a miss changes: the hit object is cleared, while position
    // and normal stay as they were.
    result.hitObj = s.floor;
    // The floor ends at x = 5, so a ray down x = 20 passes it by.
    EXPECT_FALSE(world->rayCast(Vec3(20, 10, 0), Vec3(20, -10, 0), &result));
    EXPECT_EQ(result.hitObj, nullptr);
    expectVec3Near(result.hitPosition, keptPosition);
    expectVec3Near(result.hitNormal, keptNormal);

    // At x = 3 the ray clears the box, which spans -0.5 to 0.5, and meets the floor's top at y =
    // 0.
    ASSERT_TRUE(world->rayCast(Vec3(3, 10, 0), Vec3(3, -10, 0), &result));
    EXPECT_EQ(result.hitObj, s.floor);
    expectVec3Near(result.hitPosition, Vec3(3, 0, 0), 1e-4f);
    expectVec3Near(result.hitNormal, Vec3(0, 1, 0), 1e-4f);
    ASSERT_TRUE(world->rayCast(Vec3(0, 10, 0), Vec3(0, -10, 0), &result));
    EXPECT_EQ(result.hitObj, s.box);
    // The unit box is centred at y = 0.5, so its top is at 1.
    expectVec3Near(result.hitPosition, Vec3(0, 1, 0), 1e-3f);
}

TEST_F(Physics3DWorldTest, FrameAdvancesAtMostThreeFixedSteps)
{
    // A falling body's speed tells the fixed 1/60 s steps taken.
    struct Case {
        float delta;
        int steps;
    };
    // Deltas sit halfway between whole steps, so rounding cannot tip the count. 2.5/60 s gives two
    // steps; 1 s would need 60 but is capped at three.
    const Case cases[] = {{0.5f / 60, 0}, {1.5f / 60, 1}, {2.5f / 60, 2}, {3.5f / 60, 3}, {1.0f, 3}, {10.0f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        // A new world for each case, so the unused part of one delta is not carried into the next.
        Physics3DWorld* fresh = Physics3DWorld::create(nullptr);
        Physics3DRigidBody* body = boxBody(1, Vec3::ZERO, Vec3(1, 1, 1), true);
        fresh->addPhysics3DObject(body);
        fresh->stepSimulate(c.delta);
        // Each step adds 9.8/60 to the falling speed, so three steps give 0.49.
        EXPECT_NEAR(body->getLinearVelocity().y, -9.8f * static_cast<float>(c.steps) / 60.0f, 1e-4f);
    }
}

TEST_F(Physics3DWorldTest, RemovingAllConstraintsEmptiesBothListsAndReleasesTwice)
{
    Physics3DRigidBody* a = boxBody(1, Vec3::ZERO);
    Physics3DRigidBody* b = boxBody(1, Vec3(0, 2, 0));
    world->addPhysics3DObject(a);
    world->addPhysics3DObject(b);
    Physics3DConstraint* joint = Physics3DPointToPointConstraint::create(a, b, Vec3(0, 1, 0), Vec3(0, -1, 0));
    joint->retain();
    const unsigned int before = joint->getReferenceCount();
    world->addPhysics3DConstraint(joint);
    // One reference for each body's list.
    EXPECT_EQ(joint->getReferenceCount(), before + 2);
    EXPECT_EQ(world->getBulletWorld()->getNumConstraints(), 1);

    world->removeAllPhysics3DConstraints();
    EXPECT_EQ(a->getConstraintCount(), 0u);
    EXPECT_EQ(b->getConstraintCount(), 0u);
    EXPECT_EQ(joint->getReferenceCount(), before);
    // Emptying the lists is not enough: the Bullet world must no longer know the joint either.
    EXPECT_EQ(world->getBulletWorld()->getNumConstraints(), 0);
    joint->release();
}

TEST_F(Physics3DWorldTest, ConstraintRemovedFromTheWorldLeavesBothBodies)
{
    Physics3DRigidBody* a = boxBody(1, Vec3::ZERO);
    Physics3DRigidBody* b = boxBody(1, Vec3(0, 2, 0));
    world->addPhysics3DObject(a);
    world->addPhysics3DObject(b);
    Physics3DConstraint* joint = Physics3DPointToPointConstraint::create(a, b, Vec3(0, 1, 0), Vec3(0, -1, 0));
    world->addPhysics3DConstraint(joint);
    // The bodies stay alive through the world, the joint through their two lists.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(a->getConstraintCount(), 1u);
    // The lists held the last references: the joint ends here, cleanly.
    world->removePhysics3DConstraint(joint);
    EXPECT_EQ(a->getConstraintCount(), 0u);
    EXPECT_EQ(b->getConstraintCount(), 0u);
    EXPECT_EQ(world->getBulletWorld()->getNumConstraints(), 0);
}

TEST_F(Physics3DWorldTest, ConstraintIsPlacedOnceAndInOneWorldOnly)
{
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    world->addPhysics3DObject(body);
    // Ties one body to a fixed point in space, so there is a single list to hold it.
    Physics3DConstraint* joint = Physics3DPointToPointConstraint::create(body, Vec3(0, 1, 0));
    world->addPhysics3DConstraint(joint);
    world->addPhysics3DConstraint(joint);
    Physics3DWorld* other = Physics3DWorld::create(nullptr);
    // Refused because the joint is already placed elsewhere; otherwise two simulations would drive
    // the same constraint.
    other->addPhysics3DConstraint(joint);
    EXPECT_EQ(world->getBulletWorld()->getNumConstraints(), 1);
    EXPECT_EQ(other->getBulletWorld()->getNumConstraints(), 0);
    EXPECT_EQ(body->getConstraintCount(), 1u);
}

TEST_F(Physics3DWorldTest, ConstraintEndedThroughABodysListLeavesTheSimulation)
{
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO, Vec3(1, 1, 1), true);
    world->addPhysics3DObject(body);
    world->addPhysics3DConstraint(Physics3DPointToPointConstraint::create(body, Vec3(0, 1, 0)));
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The list held the last reference.
    body->removeConstraint(0u);
    EXPECT_EQ(world->getBulletWorld()->getNumConstraints(), 0);
    run(2);
    // The joint's anchor was directly above the body and would have held it up; falling shows the
    // simulation no longer applies it.
    EXPECT_LT(body->getLinearVelocity().y, 0.0f);
}

TEST_F(Physics3DWorldTest, ConstraintOfAnUnregisteredBodyOutlivesTheWorld)
{
    // Never added to the world, so ending the world does not reach the joint by way of its
    // registered bodies.
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    body->retain();
    Physics3DConstraint* joint = Physics3DPointToPointConstraint::create(body, Vec3(0, 1, 0));
    world->addPhysics3DConstraint(joint);
    world->release();
    // Tells TearDown that the fixture's reference has already been given back. The world ends when
    // the pool's reference goes too, on the next line.
    world = nullptr;
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(body->getConstraintCount(), 1u);
    // Ends the joint, which no longer names the world.
    body->removeConstraint(0u);
    body->release();
}

TEST_F(Physics3DWorldTest, EndingTheWorldUnlinksItsComponentsAndObjects)
{
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    body->retain();
    Physics3DComponent* component = Physics3DComponent::create(body);
    component->retain();
    // Lists the component and also registers its body, as the two checks below confirm.
    component->addToPhysicsWorld(world);
    ASSERT_EQ(world->getPhysicsComponents().size(), 1u);
    ASSERT_EQ(body->getPhysicsWorld(), world);

    world->release();
    world = nullptr;
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Component and body outlive the world here, so it must clear their pointers to it and to each
    // other's link rather than leave them dangling.
    EXPECT_EQ(component->getPhysics3DObject(), nullptr);
    EXPECT_EQ(component->getListingWorld(), nullptr);
    EXPECT_EQ(body->getPhysicsWorld(), nullptr);
    EXPECT_EQ(body->getReferenceCount(), 1u);
    component->release();
    body->release();
}

TEST_F(Physics3DWorldTest, ObjectsAreListedOnceAndInOneWorldOnly)
{
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    const unsigned int before = body->getReferenceCount();
    world->addPhysics3DObject(body);
    // Ignored: a second entry would also take a second reference.
    world->addPhysics3DObject(body);
    EXPECT_EQ(world->getPhysicsObjects().size(), 1u);
    EXPECT_EQ(body->getReferenceCount(), before + 1);

    Physics3DWorld* other = Physics3DWorld::create(nullptr);
    other->addPhysics3DObject(body);
    EXPECT_TRUE(other->getPhysicsObjects().empty());

    world->removePhysics3DObject(body);
    // Removing an unlisted object must not release it again, or the count would fall below the
    // starting value.
    world->removePhysics3DObject(body);
    EXPECT_EQ(body->getReferenceCount(), before);
    // Once out of the first world, the same body is free to join another.
    other->addPhysics3DObject(body);
    EXPECT_EQ(other->getPhysicsObjects().size(), 1u);
}

TEST_F(Physics3DWorldTest, BareWorldDoesNothing)
{
    // Made without create, so there is no Bullet world behind it and each call below has to return
    // without touching one.
    auto* bare = new Physics3DWorld();
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    const unsigned int before = body->getReferenceCount();
    bare->addPhysics3DObject(body);
    bare->stepSimulate(1.0f / 60);
    bare->setGravity(Vec3(0, -1, 0));
    bare->setDebugDrawEnable(true);
    Physics3DWorld::HitResult result;
    // Set to a real body to show that the failed cast still clears it.
    result.hitObj = body;
    EXPECT_FALSE(bare->rayCast(Vec3(0, 10, 0), Vec3(0, -10, 0), &result));
    EXPECT_EQ(result.hitObj, nullptr);
    EXPECT_TRUE(bare->getPhysicsObjects().empty());
    EXPECT_EQ(body->getReferenceCount(), before);
    EXPECT_EQ(bare->getGravity(), Vec3::ZERO);
    EXPECT_FALSE(bare->isDebugDrawEnabled());
    bare->removeAllPhysics3DObjects();
    bare->removeAllPhysics3DConstraints();
    bare->release();
}

TEST_F(Physics3DWorldTest, NewWorldTakesTheDescriptorsGravity)
{
    // The fixture passed no descriptor, so this is the default gravity.
    EXPECT_EQ(world->getGravity(), Vec3(0, -9.8f, 0));
    Physics3DWorldDes des;
    des.gravity = Vec3(1, 2, 3);
    EXPECT_EQ(Physics3DWorld::create(&des)->getGravity(), Vec3(1, 2, 3));
    EXPECT_FALSE(world->isDebugDrawEnabled());
    // A world whose debug drawing was never turned on has no drawer, so callers have to expect
    // null.
    EXPECT_EQ(world->getDebugDrawer(), nullptr);
}

} // namespace
} // namespace fw::test

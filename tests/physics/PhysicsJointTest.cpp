// Joints: when their constraints are made, what they hold together, their
// accessors before and after, and who deletes them.
#include <cmath>
#include <vector>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsJoint.h"

namespace fw::test {
namespace {

// Checks when a joint's constraints come into being, what they do to the bodies, and which call
// ends the joint's life. A joint is built from two bodies, queued with addJoint() and turned into
// library constraints by the next world update, so the tests call update(0, false) before looking
// at them. CountedJoint adds to this counter on destruction, and the totals within a test are
// cumulative. The fixture resets the counter and switches gravity off, so that bodies move only
// through joints or speeds a test sets.
int g_deleted = 0;

// A motor that counts its deletion, or one whose constraints cannot be made.
class CountedJoint : public PhysicsJointMotor {
public:
    // The result of init() is not looked at, so callers must pass two different, non-null bodies.
    // Setting the failure flag after init() is early enough, because constraints are made later,
    // by a world update or makeConstraints().
    static CountedJoint* make(PhysicsBody* a, PhysicsBody* b, bool fails = false)
    {
        auto* joint = new CountedJoint();
        joint->init(a, b);
        joint->_fails = fails;
        return joint;
    }
    ~CountedJoint() override { ++g_deleted; }

protected:
    // With the flag set, the base class is not called at all, so no constraint is left behind by
    // the failure.
    bool createConstraints() override { return !_fails && PhysicsJointMotor::createConstraints(); }
    bool _fails = false;
};

class PhysicsJointTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        g_deleted = 0;
        world->setGravity(Vec2::ZERO);
    }
    PhysicsBody* box(const Vec2& position)
    {
        PhysicsBody* body = PhysicsBody::createBox(Size(2, 2));
        addNode(body, position);
        return body;
    }
};

TEST_F(PhysicsJointTest, AFixedJointBringsTheNodesTogetherAndTurnsThemAlike)
{
    PhysicsBody* a = box(Vec2(10, 0));
    PhysicsBody* b = box(Vec2(-20, 30));
    PhysicsJointFixed* joint = PhysicsJointFixed::construct(a, b, Vec2(50, 50));
    world->addJoint(joint);
    // addJoint() only queues the joint; it is listed after the next update. A time of 0 applies
    // what is pending without moving the bodies on.
    EXPECT_TRUE(world->getAllJoints().empty());
    world->update(0, false);
    ASSERT_EQ(world->getAllJoints().size(), 1u);
    EXPECT_EQ(joint->getWorld(), world);
    EXPECT_FALSE(joint->isCollisionEnabled());
    // Making the constraints moves both nodes to the anchor, from (10, 0) and (-20, 30) to (50,
    // 50).
    EXPECT_EQ(a->getNode()->getPosition(), Vec2(50, 50));
    EXPECT_EQ(b->getNode()->getPosition(), Vec2(50, 50));

    // Only a is spun, so the turn seen on b must come through the joint. The speed is in radians
    // per second, the rotations below in degrees.
    a->setAngularVelocity(2);
    run(30);
    EXPECT_NEAR(a->getRotation(), b->getRotation(), 0.5f);
    EXPECT_GT(std::fabs(a->getRotation()), 5.0f);
    EXPECT_NEAR(a->getPosition().distance(b->getPosition()), 0.0f, 0.05f);
}

TEST_F(PhysicsJointTest, AccessorsGiveConstructionValuesUntilTheJointIsMade)
{
    PhysicsBody* a = PhysicsBody::createBox(Size(2, 2));
    PhysicsBody* b = PhysicsBody::createBox(Size(2, 2));
    PhysicsJointLimit* limit = PhysicsJointLimit::construct(a, b, Vec2::ZERO, Vec2::ZERO);
    EXPECT_EQ(limit->getMin(), 0.0f);
    EXPECT_EQ(limit->getMax(), 0.0f);
    // This joint was never handed to a world, so the test still owns it.
    delete limit;

    PhysicsBody* c = box(Vec2(0, 0));
    PhysicsBody* d = box(Vec2(30, 40));
    world->update(0, false);
    PhysicsJointSpring* spring = PhysicsJointSpring::construct(c, d, Vec2::ZERO, Vec2::ZERO, 10, 1);
    // The rest length starts as the distance between the anchors: sqrt(30² + 40²) = 50.
    EXPECT_FLOAT_EQ(spring->getRestLength(), 50.0f);
    // No constraint exists yet, so the joint has to remember these values and pass them on when
    // the update makes one.
    spring->setStiffness(20);
    spring->setRestLength(25);
    EXPECT_FLOAT_EQ(spring->getStiffness(), 20.0f);
    world->addJoint(spring);
    world->update(0, false);
    ASSERT_EQ(spring->getCPConstraints().size(), 1u);
    EXPECT_DOUBLE_EQ(cpDampedSpringGetStiffness(spring->getCPConstraints()[0]), 20.0);
    EXPECT_DOUBLE_EQ(cpDampedSpringGetRestLength(spring->getCPConstraints()[0]), 25.0);
    // Now that the constraint exists, the setter must reach it directly, without another update.
    spring->setDamping(3);
    EXPECT_DOUBLE_EQ(cpDampedSpringGetDamping(spring->getCPConstraints()[0]), 3.0);
    EXPECT_FLOAT_EQ(spring->getDamping(), 3.0f);

    PhysicsJointDistance* distance = PhysicsJointDistance::construct(c, d, Vec2::ZERO, Vec2::ZERO);
    EXPECT_FLOAT_EQ(distance->getDistance(), 50.0f);
    world->addJoint(distance);
    world->update(0, false);
    EXPECT_NEAR(cpPinJointGetDist(distance->getCPConstraints()[0]), 50.0, 1e-4);

    // A joint needs two bodies.
    EXPECT_EQ(PhysicsJointGear::construct(c, nullptr, 0, 1), nullptr);
    // The same body twice counts as one and is refused like a missing one.
    EXPECT_EQ(PhysicsJointGear::construct(c, c, 0, 1), nullptr);
}

TEST_F(PhysicsJointTest, LeavingTheWorldKeepsTheJointRemovingItDeletesIt)
{
    PhysicsBody* a = box(Vec2(0, 0));
    PhysicsBody* b = box(Vec2(5, 0));
    CountedJoint* joint = CountedJoint::make(a, b);
    world->addJoint(joint);
    world->update(0, false);
    ASSERT_TRUE(joint->isEnabled());
    // Keeping the raw constraint allows its space to be followed while the joint leaves the world
    // and returns; it must stay the same object throughout.
    cpConstraint* constraint = joint->getCPConstraints()[0];
    EXPECT_EQ(cpConstraintGetSpace(constraint), world->getSpace());

    // Disabling takes the constraint out of the space at once, but keeps the joint and its links
    // to the bodies. Enabling queues it again, hence the update before the next check.
    joint->setEnable(false);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(cpConstraintGetSpace(constraint), nullptr);
    EXPECT_TRUE(world->getAllJoints().empty());
    joint->setEnable(true);
    world->update(0, false);
    EXPECT_EQ(cpConstraintGetSpace(constraint), world->getSpace());
    EXPECT_EQ(a->getJoints().size(), 1u);

    // Here the joint leaves with no world, and it is the caller's to delete or add again.
    // removeJoint() further down deletes it, after which the pointer must not be used.
    joint->removeFormWorld();
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(joint->getWorld(), nullptr);
    world->addJoint(joint);
    world->update(0, false);
    world->removeJoint(joint);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_TRUE(a->getJoints().empty());
    EXPECT_TRUE(b->getJoints().empty());
}

TEST_F(PhysicsJointTest, WhoDeletesAJoint)
{
    // A joint whose constraints cannot be made, when the world applies it.
    PhysicsBody* a = box(Vec2(0, 0));
    PhysicsBody* b = box(Vec2(5, 0));
    // No pointer is kept, since the joint is already gone when update() returns.
    world->addJoint(CountedJoint::make(a, b, true));
    world->update(0, false);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_TRUE(a->getJoints().empty());

    // The joints of a body leaving the world, with it.
    world->addJoint(CountedJoint::make(a, b));
    world->update(0, false);
    world->removeBody(a);
    EXPECT_EQ(g_deleted, 2);
    EXPECT_TRUE(b->getJoints().empty());

    // A joint never handed to a world, with the first of its bodies to go.
    PhysicsBody* c = PhysicsBody::create();
    PhysicsBody* d = PhysicsBody::create();
    // The extra reference keeps d alive when the pool is cleared, while c goes and takes the joint
    // along. The list of d must then be empty, or it would hold a pointer to a deleted joint.
    d->retain();
    CountedJoint::make(c, d);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(g_deleted, 3);
    EXPECT_TRUE(d->getJoints().empty());
    d->release();

    // Every joint of the world, pending ones too.
    world->addJoint(CountedJoint::make(b, box(Vec2(9, 9))));
    world->update(0, false);
    // This one gets no update and is still pending. Together with the applied joint before it, the
    // total goes from 3 to 5.
    world->addJoint(CountedJoint::make(b, box(Vec2(9, 9))));
    world->removeAllJoints();
    EXPECT_EQ(g_deleted, 5);
    EXPECT_TRUE(b->getJoints().empty());
}

TEST_F(PhysicsJointTest, BodiesJoinedWithoutCollisionPassThroughEachOtherSilently)
{
    // The fixture turned gravity off, and the ball needs it to fall.
    world->setGravity(Vec2(0, -98));
    Drop d = drop();
    d.ball->setContactTestBitmask(-1);
    d.floor->setContactTestBitmask(-1);
    int events = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        ++events;
        return true;
    };
    listen(listener);
    // The range of 0 to 100 leaves the ball slack to drop past -10 before the joint pulls. Both
    // masks are open, so the lack of events comes from the disabled collision.
    PhysicsJointLimit* leash = PhysicsJointLimit::construct(d.floor, d.ball, Vec2::ZERO, Vec2::ZERO, 0, 100);
    leash->setCollisionEnable(false);
    world->addJoint(leash);
    run(120);
    EXPECT_LT(d.ball->getPosition().y, -10.0f);
    EXPECT_EQ(events, 0);
}

TEST_F(PhysicsJointTest, ConstraintsMadeBeforeTheWorldAreTheOnesItUses)
{
    PhysicsBody* a = box(Vec2(0, 0));
    PhysicsBody* b = box(Vec2(5, 0));
    PhysicsJointPin* pin = PhysicsJointPin::construct(a, b, Vec2(2, 0));
    pin->setMaxForce(7);
    ASSERT_TRUE(pin->makeConstraints());
    // The second call succeeds without making another constraint, as the size of 1 shows.
    ASSERT_TRUE(pin->makeConstraints());
    ASSERT_EQ(pin->getCPConstraints().size(), 1u);
    cpConstraint* made = pin->getCPConstraints()[0];
    EXPECT_DOUBLE_EQ(cpConstraintGetMaxForce(made), 7.0);
    EXPECT_EQ(cpConstraintGetSpace(made), nullptr);
    world->addJoint(pin);
    world->update(0, false);
    ASSERT_EQ(pin->getCPConstraints().size(), 1u);
    EXPECT_EQ(pin->getCPConstraints()[0], made);
    EXPECT_EQ(cpConstraintGetSpace(made), world->getSpace());
    // A kind whose constraints cannot be made says so each time.
    CountedJoint* failing = CountedJoint::make(a, b, true);
    EXPECT_FALSE(failing->makeConstraints());
    EXPECT_FALSE(failing->makeConstraints());
    // A failed makeConstraints() does not delete the joint, unlike a failure during a world
    // update, so the test has to.
    delete failing;
}

// Addresses the delete observers were given, in order. They are only compared, not followed, since
// the objects are gone. The observers capture nothing, so the list has to be global.
std::vector<const void*> g_told;

TEST_F(PhysicsJointTest, TheDeleteObserverHearsOfEveryJointAndWorldDeleted)
{
    g_told.clear();
    PhysicsJoint::setDeleteObserver([](PhysicsJoint* joint) { g_told.push_back(joint); });
    PhysicsWorld::setDeleteObserver([](PhysicsWorld* deleted) { g_told.push_back(deleted); });
    PhysicsBody* a = box(Vec2(0, 0));
    PhysicsBody* b = box(Vec2(5, 0));
    // Never added to the world: its deletion by hand must be reported just like a removal by the
    // world.
    PhysicsJoint* kept = PhysicsJointMotor::construct(a, b, 1);
    PhysicsJoint* removed = PhysicsJointGear::construct(a, b, 0, 1);
    world->addJoint(removed);
    world->update(0, false);
    world->removeJoint(removed);
    EXPECT_EQ(g_told, (std::vector<const void*>{removed}));
    delete kept;
    EXPECT_EQ(g_told, (std::vector<const void*>{removed, kept}));

    Scene* other = Scene::createWithPhysics();
    other->retain();
    // The address is taken while the scene still exists. The cast to PhysicsWorld* makes it the
    // same pointer the observer receives.
    const void* otherWorld = static_cast<PhysicsWorld*>(other->getPhysicsWorld());
    // Clearing the pool drops the reference from creation, so the release() that follows is the
    // last one and deletes the scene together with its world.
    PoolManager::getInstance()->getCurrentPool()->clear();
    other->release();
    EXPECT_EQ(g_told.back(), otherWorld);
    // The observers are static and would go on recording in later tests, so they are cleared here.
    PhysicsJoint::setDeleteObserver(nullptr);
    PhysicsWorld::setDeleteObserver(nullptr);
}

} // namespace
} // namespace fw::test

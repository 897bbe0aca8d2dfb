// Rigid bodies: how the descriptor builds the body, activation and the
// kinematic switch, the factors, and the constraint list.
#include "Physics3DTestSupport.h"
#include "physics3d/Physics3DConstraint.h"

namespace fw::test {
namespace {

// Adds nothing to the base fixture, which gives every test a fresh world and empties the
// autorelease pool afterwards, so bodies made here need no release of their own.
class Physics3DRigidBodyTest : public Physics3DTest {};

TEST_F(Physics3DRigidBodyTest, InertiaComesFromTheDescriptorOnlyForStaticBodies)
{
    // A box of size 2: each axis's inertia is mass × (2² + 2²) / 12.
    struct Case {
        float mass;
        Vec3 localInertia;
        Vec3 invInertia;
    };
    // With mass 0 the descriptor's inertia (1, 2, 4) is simply inverted per axis. With mass 2 the
    // shape decides: 2 × 8 / 12 = 4/3, whose inverse is 0.75; had the descriptor's 5 been used,
    // the result would be 0.2.
    const Case cases[] = {
        {0.0f, Vec3(1, 2, 4), Vec3(1, 0.5f, 0.25f)},
        {2.0f, Vec3(5, 5, 5), Vec3(0.75f, 0.75f, 0.75f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        Physics3DRigidBodyDescriptor des;
        des.mass = c.mass;
        des.localInertia = c.localInertia;
        des.shape = Physics3DShape::createBox(Vec3(2, 2, 2));
        Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
        ASSERT_NE(body, nullptr);
        expectVec3Near(body->getInvInertiaDiagLocal(), c.invInertia);
        // Bullet marks an immovable body with an inverse mass of 0, so the static case must not
        // divide by its mass.
        EXPECT_FLOAT_EQ(body->getInvMass(), c.mass == 0 ? 0.0f : 1.0f / c.mass);
    }
}

TEST_F(Physics3DRigidBodyTest, NewBodyStartsWhereTheDescriptorSaysWithDefaults)
{
    Physics3DRigidBody* body = boxBody(1, Vec3(1, 2, 3));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getObjType(), Physics3DObject::ObjectType::RIGID_BODY);
    EXPECT_EQ(body->getMask(), 0xFFFFFFFFu);
    EXPECT_EQ(body->getUserData(), nullptr);
    // The fixture's world exists, but a body belongs to no world until it is added.
    EXPECT_EQ(body->getPhysicsWorld(), nullptr);
    EXPECT_FALSE(body->needCollisionCallback());
    Vec3 origin;
    body->getWorldTransform().getTranslation(&origin);
    expectVec3Near(origin, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(body->getFriction(), 0.5f);
    EXPECT_FLOAT_EQ(body->getRestitution(), 0.0f);
    // One reference is the body's own, the other the pool's, which is dropped only in TearDown.
    EXPECT_EQ(body->getShape()->getReferenceCount(), 2u);
}

TEST_F(Physics3DRigidBodyTest, DescriptorWithoutABuiltShapeMakesNoBody)
{
    Physics3DRigidBodyDescriptor des;
    des.mass = 1;
    EXPECT_EQ(Physics3DRigidBody::create(&des), nullptr);
    EXPECT_EQ(Physics3DRigidBody::create(nullptr), nullptr);
    // An object made with plain new is not in the pool, so the test releases it itself. It is a
    // shape object with no Bullet shape inside, which differs from passing no shape at all.
    auto* bare = new Physics3DShape();
    des.shape = bare;
    EXPECT_EQ(Physics3DRigidBody::create(&des), nullptr);
    bare->release();
}

TEST_F(Physics3DRigidBodyTest, SetActiveFalseLetsOnlyASleepingBodySleep)
{
    struct Case {
        bool disableSleep;
        int stateAfter;
    };
    for (const Case& c : {Case{false, WANTS_DEACTIVATION}, Case{true, DISABLE_DEACTIVATION}}) {
        SCOPED_TRACE(c.disableSleep);
        Physics3DRigidBody* body = boxBody(1, Vec3::ZERO, Vec3(1, 1, 1), c.disableSleep);
        body->setActive(false);
        // No step has run, so this is the state setActive itself left. WANTS_DEACTIVATION permits
        // sleep; DISABLE_DEACTIVATION, set through disableSleep, must survive the call.
        EXPECT_EQ(body->getRigidBody()->getActivationState(), c.stateAfter);
        body->setActive(true);
        EXPECT_TRUE(body->getRigidBody()->isActive());
    }
}

TEST_F(Physics3DRigidBodyTest, KinematicSwitchSetsTheFlagAndKeepsTheBodyAwake)
{
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    body->setKinematic(true);
    EXPECT_TRUE(body->isKinematic());
    // A kinematic body is moved by code rather than by forces, so Bullet has to keep it from
    // falling asleep while it stands still.
    EXPECT_EQ(body->getRigidBody()->getActivationState(), DISABLE_DEACTIVATION);
    body->setKinematic(false);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->getRigidBody()->isActive());

    // Without a descriptor there is no Bullet body to carry the flag, so the switch has to be
    // ignored rather than dereference null.
    auto* bare = new Physics3DRigidBody();
    bare->setKinematic(true);
    EXPECT_FALSE(bare->isKinematic());
    EXPECT_EQ(bare->getObjType(), Physics3DObject::ObjectType::UNKNOWN);
    bare->release();
}

TEST_F(Physics3DRigidBodyTest, FactorsReadBackAsSet)
{
    Physics3DRigidBody* body = boxBody(1, Vec3::ZERO);
    // The single-number form applies the same factor to all three axes.
    body->setAngularFactor(0.5f);
    expectVec3Near(body->getAngularFactor(), Vec3(0.5f, 0.5f, 0.5f));
    body->setAngularFactor(Vec3(1, 0, 1));
    expectVec3Near(body->getAngularFactor(), Vec3(1, 0, 1));
    body->setLinearFactor(Vec3(0, 1, 0));
    expectVec3Near(body->getLinearFactor(), Vec3(0, 1, 0));
}

TEST_F(Physics3DRigidBodyTest, ConstraintListHoldsEachConstraintOnce)
{
    Physics3DRigidBody* a = boxBody(1, Vec3::ZERO);
    Physics3DRigidBody* b = boxBody(1, Vec3(0, 2, 0));
    Physics3DConstraint* joint = Physics3DPointToPointConstraint::create(a, b, Vec3(0, 1, 0), Vec3(0, -1, 0));
    ASSERT_NE(joint, nullptr);
    // Later counts are compared with this baseline, so the test does not depend on how many
    // references creation leaves.
    const unsigned int before = joint->getReferenceCount();

    a->addConstraint(joint);
    a->addConstraint(joint);
    EXPECT_EQ(a->getConstraintCount(), 1u);
    EXPECT_EQ(joint->getReferenceCount(), before + 1);
    EXPECT_EQ(a->getConstraint(0), joint);

    // Indices at or past the count are refused.
    EXPECT_EQ(a->getConstraint(1), nullptr);
    a->removeConstraint(1u);
    EXPECT_EQ(a->getConstraintCount(), 1u);

    // Removal gives back the one reference the list took. The joint outlives it through the
    // references counted in the baseline, so its count can still be read.
    a->removeConstraint(0u);
    EXPECT_EQ(a->getConstraintCount(), 0u);
    EXPECT_EQ(joint->getReferenceCount(), before);
}

} // namespace
} // namespace fw::test

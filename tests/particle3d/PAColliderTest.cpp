/*
 * Runs the box, plane and sphere colliders on one hand-built particle, and checks what a hit does
 * to it. A test usually attaches the collider to a system, calls beginUpdate, which sets the
 * velocity scale, then places the particle and hands it to affectParticle. The collided bit tells
 * whether there was a hit, while position and direction tell how it was resolved. The last tests
 * cover a collider that leaves particles alone, and which settings copyInto carries across.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PATestSupport.h"
#include "RandomSeed.h"
#include "extensions/Particle3D/PA/affectors/PABoxCollider.h"
#include "extensions/Particle3D/PA/affectors/PAParticle3DInterParticleCollider.h"
#include "extensions/Particle3D/PA/affectors/PAPlaneCollider.h"
#include "extensions/Particle3D/PA/affectors/PASphereCollider.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PABaseCollider;
using fw::PAParticle3D;
using fw::Vec3;

using pa_test::expectNear;

class PAColliderTest : public testing::Test {
protected:
    // A rotation speed can come out of a collision with either sign, so a fixed seed keeps runs
    // repeatable.
    void SetUp() override { fw::test::seedRandom(11); }

    // A system at the origin holding collider; the collider's frame begins
    // with dt, so a box collider's velocity scale is dt.
    fw::PAParticleSystem3D* systemWith(fw::PAAffector* collider)
    {
        fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
        system->addAffector(collider);
        return system;
    }

    // Resets just these three members. Depth, particle type and rotation speeds stay as an earlier
    // step of the test left them, so a test that depends on them sets them itself.
    void setParticle(const Vec3& position, const Vec3& direction)
    {
        particle.position = position;
        particle.direction = direction;
        particle.eventBits = 0;
    }

    PAParticle3D particle;
};

// The prediction is the position plus the direction times the velocity scale. From z 70 with -30
// and a scale of 0.5 it is 55, outside the box that ends at 50; from z 60 it is 45, inside.
TEST_F(PAColliderTest, DefaultBoxHoldsParticlesOutsideAndPicksTheNearestFace)
{
    fw::PABoxCollider* box = fw::PABoxCollider::create();
    systemWith(box);
    box->beginUpdate(0.5f);
    EXPECT_EQ(box->getVelocityScale(), 0.5f);
    EXPECT_EQ(box->getBox()._min, Vec3(-50, -50, -50));
    EXPECT_EQ(box->getBox()._max, Vec3(50, 50, 50));

    // Predicted at z 55: outside, left alone.
    setParticle(Vec3(0, 0, 70), Vec3(0, 0, -30));
    box->affectParticle(&particle, 0.5f);
    EXPECT_EQ(particle.position, Vec3(0, 0, 70));
    EXPECT_EQ(particle.direction, Vec3(0, 0, -30));
    EXPECT_EQ(particle.eventBits, 0u);

    // Predicted at z 45: collides on z without stepping back.
    struct Case {
        PABaseCollider::CollisionType type;
        Vec3 direction;
        Vec3 expected;
    };
    // At z 45 the nearest face is z 50, so z is the axis acted on. A bounce turns -30 into -30 x
    // -0.5 = 15. Flow clears z and scales the rest by minus the friction: 3 x -0.2 = -0.6. An
    // unknown type leaves the direction alone but still reports the collision.
    const Case cases[] = {
        {PABaseCollider::BOUNCE, Vec3(0, 0, -30), Vec3(0, 0, 15)},
        {PABaseCollider::FLOW, Vec3(3, 0, -30), Vec3(-0.6f, 0, 0)},
        {static_cast<PABaseCollider::CollisionType>(7), Vec3(3, 0, -30), Vec3(3, 0, -30)},
    };
    box->setBouncyness(0.5f);
    box->setFriction(0.2f);
    for (const Case& c : cases) {
        box->setCollisionType(c.type);
        setParticle(Vec3(0, 0, 60), c.direction);
        box->affectParticle(&particle, 0.5f);
        EXPECT_EQ(particle.position, Vec3(0, 0, 60)) << c.type;
        expectNear(particle.direction, c.expected);
        EXPECT_EQ(particle.eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_COLLIDED)) << c.type;
    }
}

TEST_F(PAColliderTest, BoxStepsBackAParticleAlreadyInsideAndInnerCollisionKeepsItIn)
{
    fw::PABoxCollider* box = fw::PABoxCollider::create();
    systemWith(box);
    box->beginUpdate(0.5f);
    // The particle is already inside, so it first goes back by 10 x 0.5 = 5, from 40 to 35. The
    // default bouncyness of 1 then reverses the x direction at full speed.
    setParticle(Vec3(40, 0, 0), Vec3(10, 0, 0));
    box->affectParticle(&particle, 0.5f);
    // Stepped back by half the direction, then bounced on x.
    expectNear(particle.position, Vec3(35, 0, 0));
    expectNear(particle.direction, Vec3(-10, 0, 0));

    // With inner collision the test turns round: staying in is fine and leaving is the hit. From 0
    // the prediction is 5 and nothing happens; from 48 it is 53, past the face, so the direction
    // reverses while the position, still inside, is kept.
    box->setInnerCollision(true);
    setParticle(Vec3(0, 0, 0), Vec3(10, 0, 0));
    box->affectParticle(&particle, 0.5f);
    EXPECT_EQ(particle.eventBits, 0u);
    setParticle(Vec3(48, 0, 0), Vec3(10, 0, 0));
    box->affectParticle(&particle, 0.5f);
    EXPECT_EQ(particle.position, Vec3(48, 0, 0));
    expectNear(particle.direction, Vec3(-10, 0, 0));
}

// A scale of 0 makes the prediction equal to the position, z 54, so only the particle's size can
// bring it into the box. Half a depth of 10 reaches back to 49 and hits; half of 6 reaches 51 and
// misses.
TEST_F(PAColliderTest, BoxTestsAParticlesOwnBoxWhenAskedTo)
{
    fw::PABoxCollider* box = fw::PABoxCollider::create();
    systemWith(box);
    box->setIntersectionType(PABaseCollider::BOX);
    box->beginUpdate(0.0f);
    setParticle(Vec3(0, 0, 54), Vec3(0, 0, 1));
    particle.depth = 10.0f;
    box->affectParticle(&particle, 0.0f);
    EXPECT_EQ(particle.eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_COLLIDED));
    particle.depth = 6.0f;
    setParticle(Vec3(0, 0, 54), Vec3(0, 0, 1));
    box->affectParticle(&particle, 0.0f);
    EXPECT_EQ(particle.eventBits, 0u);
}

// With friction 0.25 the factor has size 0.75, so 4 becomes 3 and 8 becomes 6. Both speeds take
// the same sign, which the ratio of 2 checks. An emitter particle collides as well but keeps its
// speeds.
TEST_F(PAColliderTest, OnlyVisualParticlesHaveTheirRotationSpeedsChanged)
{
    fw::PABoxCollider* box = fw::PABoxCollider::create();
    systemWith(box);
    box->setFriction(0.25f);
    box->beginUpdate(0.5f);
    for (auto type : {PAParticle3D::VISUAL, PAParticle3D::EMITTER}) {
        particle.particleType = type;
        particle.geometryRotationSpeed = 4.0f;
        particle.textureRotationSpeed = 8.0f;
        setParticle(Vec3(0, 0, 60), Vec3(0, 0, -30));
        box->affectParticle(&particle, 0.5f);
        EXPECT_EQ(particle.eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_COLLIDED));
        if (type == PAParticle3D::VISUAL) {
            // Friction less one, with either sign.
            EXPECT_EQ(std::abs(particle.geometryRotationSpeed), 3.0f);
            EXPECT_EQ(particle.textureRotationSpeed, 2.0f * particle.geometryRotationSpeed);
        } else {
            EXPECT_EQ(particle.geometryRotationSpeed, 4.0f);
            EXPECT_EQ(particle.textureRotationSpeed, 8.0f);
        }
    }
}

TEST_F(PAColliderTest, PlaneStepsBackBouncesOrFlowsBelowIt)
{
    fw::PAPlaneCollider* plane = fw::PAPlaneCollider::create();
    systemWith(plane);
    plane->setNormal(Vec3(0, 1, 0));
    plane->beginUpdate(0.1f);

    // One step back is -1 - (-10 x 0.1) = 0, which puts the particle on the plane before its
    // direction is mirrored.
    setParticle(Vec3(0, -1, 0), Vec3(0, -10, 0));
    plane->affectParticle(&particle, 0.1f);
    expectNear(particle.position, Vec3(0, 0, 0));
    expectNear(particle.direction, Vec3(0, 10, 0));
    EXPECT_EQ(particle.eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_COLLIDED));

    plane->setCollisionType(PABaseCollider::FLOW);
    setParticle(Vec3(0, -1, 0), Vec3(0, -10, 0));
    plane->affectParticle(&particle, 0.1f);
    // Stepped back to 0, then moved up by the direction's length times dt.
    expectNear(particle.position, Vec3(0, 1, 0));
    expectNear(particle.direction, Vec3(0, -10, 0));

    // Above the plane even after its step, which ends at y 4, so it is no hit.
    setParticle(Vec3(0, 5, 0), Vec3(0, -10, 0));
    plane->affectParticle(&particle, 0.1f);
    EXPECT_EQ(particle.eventBits, 0u);
}

// A zero normal gives a dot product of 0 with any position, so even a point far away measures as
// lying on the plane.
TEST_F(PAColliderTest, PlaneWithoutANormalCollidesWithEveryParticle)
{
    fw::PAPlaneCollider* plane = fw::PAPlaneCollider::create();
    plane->beginUpdate(0.0f);
    setParticle(Vec3(100, 100, 100), Vec3(1, 0, 0));
    plane->affectParticle(&particle, 0.0f);
    EXPECT_EQ(particle.eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_COLLIDED));
}

TEST_F(PAColliderTest, SphereWithInnerCollisionKeepsParticlesInside)
{
    fw::PASphereCollider* sphere = fw::PASphereCollider::create();
    systemWith(sphere);
    sphere->setRadius(10.0f);
    sphere->setInnerCollision(true);
    sphere->beginUpdate(0.5f);
    // Unlike the box, the sphere's scale does not follow dt, so it predicts one whole direction
    // ahead: 9 + 3 = 12, beyond the radius of 10.
    EXPECT_EQ(sphere->getVelocityScale(), 1.0f);
    // Comes to 9.999 and not 10, the distance from the centre at which flow puts a particle down.
    const float radius = 10.0f * 3.0f * 0.3333f;

    // Inside, its prediction (a whole direction on) leaves: no step back.
    setParticle(Vec3(0, 9, 0), Vec3(0, 3, 0));
    sphere->affectParticle(&particle, 0.5f);
    EXPECT_EQ(particle.position, Vec3(0, 9, 0));
    expectNear(particle.direction, Vec3(0, -3, 0));
    EXPECT_EQ(particle.eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_COLLIDED));

    // Outside: stepped back, then put on the surface along where it was.
    sphere->setCollisionType(PABaseCollider::FLOW);
    setParticle(Vec3(0, 12, 0), Vec3(0, 1, 0));
    sphere->affectParticle(&particle, 0.5f);
    expectNear(particle.position, Vec3(0, radius, 0));

    // The prediction is 3, well within the sphere, so inner collision has nothing to do.
    setParticle(Vec3(0, 2, 0), Vec3(0, 1, 0));
    sphere->affectParticle(&particle, 0.5f);
    EXPECT_EQ(particle.eventBits, 0u);
}

// The centre has no outward direction to move along, so flow must leave the position alone and not
// divide by a length of 0. It still counts as a hit, since the particle is inside a sphere without
// inner collision.
TEST_F(PAColliderTest, SphereFlowAtTheCentreLeavesTheParticleWhereItIs)
{
    fw::PASphereCollider* sphere = fw::PASphereCollider::create();
    systemWith(sphere);
    sphere->setCollisionType(PABaseCollider::FLOW);
    sphere->beginUpdate(0.5f);
    setParticle(Vec3(0, 0, 0), Vec3(0, 0, 0));
    sphere->affectParticle(&particle, 0.5f);
    EXPECT_EQ(particle.position, Vec3(0, 0, 0));
    EXPECT_EQ(particle.eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_COLLIDED));
}

// The adjustment and response are set away from neutral values, so any effect they had on the
// particle would show after the usual prepare, begin and process calls.
TEST_F(PAColliderTest, InterParticleColliderChangesNothing)
{
    fw::PAParticle3DInterParticleCollider* collider = fw::PAParticle3DInterParticleCollider::create();
    systemWith(collider);
    collider->setAdjustment(5.0f);
    collider->setCollisionResponse(fw::PAParticle3DInterParticleCollider::ANGLE_BASED_VELOCITY);
    collider->prepareAffector();
    collider->beginUpdate(0.5f);
    setParticle(Vec3(1, 2, 3), Vec3(4, 5, 6));
    collider->processParticle(&particle, true, 0.5f);
    EXPECT_EQ(particle.position, Vec3(1, 2, 3));
    EXPECT_EQ(particle.direction, Vec3(4, 5, 6));
    EXPECT_EQ(particle.eventBits, 0u);
}

// Of the settings checked here, a sphere passes on its radius and inner collision, and the copy
// keeps its own friction, bouncyness, collision and intersection types. A box passes on friction
// and collision type as well.
TEST_F(PAColliderTest, CopiesTakeTheirTypesSettings)
{
    fw::PASphereCollider* sphere = fw::PASphereCollider::create();
    sphere->setFriction(0.5f);
    sphere->setBouncyness(0.25f);
    sphere->setCollisionType(PABaseCollider::FLOW);
    sphere->setIntersectionType(PABaseCollider::BOX);
    sphere->setRadius(7.0f);
    sphere->setInnerCollision(true);
    fw::PASphereCollider* sphereCopy = fw::PASphereCollider::create();
    sphere->copyInto(sphereCopy);
    EXPECT_EQ(sphereCopy->getRadius(), 7.0f);
    // The sphere used for the tests is separate from the stored radius, so the copy has to bring
    // both up to date.
    EXPECT_EQ(sphereCopy->getSphere().radius, 7.0f);
    EXPECT_TRUE(sphereCopy->isInnerCollision());
    EXPECT_EQ(sphereCopy->getFriction(), 0.0f);
    EXPECT_EQ(sphereCopy->getBouncyness(), 1.0f);
    EXPECT_EQ(sphereCopy->getCollisionType(), PABaseCollider::BOUNCE);
    EXPECT_EQ(sphereCopy->getIntersectionType(), PABaseCollider::POINT);

    fw::PABoxCollider* box = fw::PABoxCollider::create();
    box->setFriction(0.5f);
    box->setCollisionType(PABaseCollider::FLOW);
    box->setWidth(3.0f);
    box->setInnerCollision(true);
    fw::PABoxCollider* boxCopy = fw::PABoxCollider::create();
    box->copyInto(boxCopy);
    EXPECT_EQ(boxCopy->getFriction(), 0.5f);
    EXPECT_EQ(boxCopy->getCollisionType(), PABaseCollider::FLOW);
    EXPECT_EQ(boxCopy->getWidth(), 3.0f);
    EXPECT_TRUE(boxCopy->isInnerCollision());

    fw::PAPlaneCollider* plane = fw::PAPlaneCollider::create();
    plane->setPosition(Vec3(0, 2, 0));
    plane->setNormal(Vec3(0, 1, 0));
    fw::PAPlaneCollider* planeCopy = fw::PAPlaneCollider::create();
    plane->copyInto(planeCopy);
    EXPECT_EQ(planeCopy->getNormal(), Vec3(0, 1, 0));
    // The point at y 5 is 5 - 2 = 3 above the copied position, which holds only if the copy's
    // plane was rebuilt from both position and normal.
    EXPECT_EQ(planeCopy->getPlane().getDistance(Vec3(0, 5, 0)), 3.0f);
}

} // namespace

// NaN and infinite numbers at the 3D physics calls: each is refused with a
// log line and the call does nothing, so no body, shape, constraint or world
// step ever carries one into the simulation.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "LogCapture.h"
#include "Physics3DTestSupport.h"
#include "physics3d/Physics3DComponent.h"
#include "physics3d/Physics3DConstraint.h"

namespace fw::test {
namespace {

// Feeds NaN and infinity to the 3D physics interface through two tables of named lambdas. The
// first table calls setters and steps on live bodies, constraints and worlds, then simulates on
// and checks that the transforms are still finite. The second tries to create shapes, bodies and
// colliders or cast a ray, and expects failure. Both count the captured log lines containing "is
// refused" and want exactly one for each row, so a silent refusal fails as surely as an accepted
// number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The bad number sits in a different component in each vector, and the others are zero, so a check
// that looked at the first component alone would let this one through.
const Vec3 kNaNVec(0.0f, kNaN, 0.0f);
const Vec3 kInfVec(kInf, 0.0f, 0.0f);

// Just one element differs from the identity, and it is neither the first nor the last, so a check
// must look through the whole matrix to find it.
Mat4 matrixWith(float value)
{
    Mat4 m = Mat4::IDENTITY;
    m.m[13] = value;
    return m;
}

// Tests each element with isfinite, which is false for NaN and for both infinities.
bool finite(const Mat4& m)
{
    for (float v : m.m) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

class Physics3DFiniteTest : public Physics3DTest {
protected:
    // The director is purged last, after the physics fixture is down; the row that places a node
    // is why this suite deals with the scene side at all.
    void TearDown() override
    {
        Physics3DTest::TearDown();
        purgeDirector();
    }
};

TEST_F(Physics3DFiniteTest, NumbersThatAreNotFiniteNeverReachTheSimulation)
{
    // Each call gets the falling box of a floor-and-box stack, a second body
    // for the constraints and the world itself.
    using Call = std::function<void(Physics3DRigidBody*, Physics3DRigidBody*, Physics3DWorld*)>;
    // The name goes into the failure trace. The lambdas take their arguments as auto and leave
    // unnamed those they don't use, so a new row needs only a name and one bad call.
    const struct {
        const char* name;
        Call call;
    } cases[] = {
        {"applyForce", [](auto* b, auto*, auto*) { b->applyForce(kNaNVec, Vec3::ZERO); }},
        {"applyForce at", [](auto* b, auto*, auto*) { b->applyForce(Vec3(0, 1, 0), kInfVec); }},
        {"applyCentralForce", [](auto* b, auto*, auto*) { b->applyCentralForce(kInfVec); }},
        {"applyTorque", [](auto* b, auto*, auto*) { b->applyTorque(kNaNVec); }},
        {"applyImpulse", [](auto* b, auto*, auto*) { b->applyImpulse(kNaNVec, Vec3::ZERO); }},
        {"applyCentralImpulse", [](auto* b, auto*, auto*) { b->applyCentralImpulse(kNaNVec); }},
        {"applyTorqueImpulse", [](auto* b, auto*, auto*) { b->applyTorqueImpulse(kInfVec); }},
        {"applyDamping", [](auto* b, auto*, auto*) { b->applyDamping(kNaN); }},
        {"setLinearVelocity", [](auto* b, auto*, auto*) { b->setLinearVelocity(kNaNVec); }},
        {"setAngularVelocity", [](auto* b, auto*, auto*) { b->setAngularVelocity(kInfVec); }},
        {"setLinearFactor", [](auto* b, auto*, auto*) { b->setLinearFactor(kNaNVec); }},
        {"setAngularFactor", [](auto* b, auto*, auto*) { b->setAngularFactor(kNaN); }},
        {"setAngularFactor vector", [](auto* b, auto*, auto*) { b->setAngularFactor(kInfVec); }},
        {"setDamping", [](auto* b, auto*, auto*) { b->setDamping(kNaN, 0.0f); }},
        {"setMassProps", [](auto* b, auto*, auto*) { b->setMassProps(kInf, Vec3(1, 1, 1)); }},
        {"setMassProps inertia", [](auto* b, auto*, auto*) { b->setMassProps(1.0f, kNaNVec); }},
        {"setInvInertiaDiagLocal", [](auto* b, auto*, auto*) { b->setInvInertiaDiagLocal(kNaNVec); }},
        {"setGravity", [](auto* b, auto*, auto*) { b->setGravity(kNaNVec); }},
        {"setCenterOfMassTransform", [](auto* b, auto*, auto*) { b->setCenterOfMassTransform(matrixWith(kNaN)); }},
        {"setRestitution", [](auto* b, auto*, auto*) { b->setRestitution(kNaN); }},
        {"setFriction", [](auto* b, auto*, auto*) { b->setFriction(kInf); }},
        {"setRollingFriction", [](auto* b, auto*, auto*) { b->setRollingFriction(kNaN); }},
        {"setHitFraction", [](auto* b, auto*, auto*) { b->setHitFraction(kNaN); }},
        {"setCcdMotionThreshold", [](auto* b, auto*, auto*) { b->setCcdMotionThreshold(kNaN); }},
        {"setCcdSweptSphereRadius", [](auto* b, auto*, auto*) { b->setCcdSweptSphereRadius(kInf); }},
        {"world setGravity", [](auto*, auto*, auto* w) { w->setGravity(kNaNVec); }},
        {"world stepSimulate NaN", [](auto*, auto*, auto* w) { w->stepSimulate(kNaN); }},
        {"world stepSimulate inf", [](auto*, auto*, auto* w) { w->stepSimulate(kInf); }},
        {"point-to-point pivot",
         [](auto* b, auto*, auto* w) {
             // Built and added with good numbers first, so the single refusal must come from the
             // setter, and the later steps then solve with this constraint in the world.
             auto* c = Physics3DPointToPointConstraint::create(b, Vec3::ZERO);
             w->addPhysics3DConstraint(c);
             c->setPivotPointInA(kNaNVec);
         }},
        {"hinge limit",
         [](auto* b, auto* other, auto* w) {
             auto* c = Physics3DHingeConstraint::create(b, other, Mat4::IDENTITY, Mat4::IDENTITY);
             w->addPhysics3DConstraint(c);
             c->setLimit(kNaN, 1.0f);
         }},
        {"hinge motor",
         [](auto* b, auto* other, auto* w) {
             auto* c = Physics3DHingeConstraint::create(b, other, Mat4::IDENTITY, Mat4::IDENTITY);
             w->addPhysics3DConstraint(c);
             // Only the second argument is bad; the flag and the last number are ordinary, so the
             // refusal can have no other cause.
             c->enableAngularMotor(true, kInf, 1.0f);
         }},
        {"slider limit",
         [](auto* b, auto* other, auto* w) {
             auto* c = Physics3DSliderConstraint::create(b, other, Mat4::IDENTITY, Mat4::IDENTITY, true);
             w->addPhysics3DConstraint(c);
             c->setLowerLinLimit(kNaN);
         }},
        {"cone twist limit",
         [](auto* b, auto* other, auto* w) {
             auto* c = Physics3DConeTwistConstraint::create(b, other, Mat4::IDENTITY, Mat4::IDENTITY);
             w->addPhysics3DConstraint(c);
             c->setLimit(kNaN, 1.0f, 1.0f);
         }},
        {"six dof limit",
         [](auto* b, auto* other, auto* w) {
             auto* c = Physics3D6DofConstraint::create(b, other, Mat4::IDENTITY, Mat4::IDENTITY, true);
             w->addPhysics3DConstraint(c);
             c->setLinearLowerLimit(kNaNVec);
         }},
        {"constraint made with a NaN frame",
         [](auto* b, auto* other, auto* w) {
             auto* c = Physics3DHingeConstraint::create(b, other, matrixWith(kNaN), Mat4::IDENTITY);
             // Creation may give null or an object here. Either passes, as long as the refusal is
             // logged once and the bodies stay finite through the steps.
             if (c) {
                 w->addPhysics3DConstraint(c);
             }
         }},
        {"node placed at NaN",
         [](auto* b, auto*, auto* w) {
             Node* node = Node::create();
             // The node starts where the box already is, so the good part of its transform asks
             // for no movement.
             node->setPosition3D(Vec3(0, 0.5f, 0));
             auto* component = Physics3DComponent::create(b);
             node->addComponent(component);
             component->addToPhysicsWorld(w);
             // With this flag the node drives the body, so a bad node transform has a path into
             // the simulation.
             component->setSyncFlag(Physics3DComponent::SyncFlag::NODE_TO_PHYSICS);
             Mat4 broken = matrixWith(kNaN);
             // The NaN comes in through the scene node and not through a physics call, so it is
             // the syncing of the component that has to refuse it.
             node->setAdditionalTransform(&broken);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own world and bodies, so a constraint or a changed property cannot
        // affect the next row.
        Physics3DWorld* fresh = Physics3DWorld::create(nullptr);
        Physics3DRigidBody* box = boxBody(1, Vec3(0, 0.5f, 0), Vec3(1, 1, 1), true);
        // Two units to the side of the first box, so the boxes start apart and meet only through a
        // constraint.
        Physics3DRigidBody* other = boxBody(1, Vec3(2, 0.5f, 0), Vec3(1, 1, 1), true);
        fresh->addPhysics3DObject(boxBody(0, Vec3(0, -0.5f, 0), Vec3(10, 1, 10)));
        fresh->addPhysics3DObject(box);
        fresh->addPhysics3DObject(other);
        // Capturing starts after the setup, so the count covers the call and the steps that
        // follow.
        LogCapture logs;
        c.call(box, other, fresh);
        // A bad force or velocity would show in a transform only after integration, so the world
        // is stepped before the bodies are checked.
        for (int i = 0; i < 10; ++i) {
            fresh->stepSimulate(1.0f / 60.0f);
        }
        // Once: a node's transform is said again only after a good one.
        EXPECT_EQ(logs.countContaining("is refused"), 1u);
        EXPECT_TRUE(finite(box->getWorldTransform())) << "the body took the number";
        EXPECT_TRUE(finite(other->getWorldTransform())) << "the other body took the number";
        // One number stands for three: a NaN or infinite component makes the length NaN or
        // infinite too.
        EXPECT_TRUE(std::isfinite(box->getLinearVelocity().length()));
        // Constraints go before the bodies they join, and the pool is drained last, so nothing
        // from this row is left when the next begins.
        fresh->removeAllPhysics3DConstraints();
        fresh->removeAllPhysics3DObjects();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(Physics3DFiniteTest, ShapesBodiesAndRaysWithNumbersThatAreNotFiniteAreNotMade)
{
    // The NaN is at index 2. The refused row passes a count of 4 and reaches it, while the check
    // at the end passes 2 and stops just short.
    const Vec3 hull[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), kNaNVec, Vec3(0, 0, 1)};
    const Vec3 triangle[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), kInfVec};
    // Four samples for a 2 by 2 grid. The seventh argument of createHeightfield chooses float
    // heights when true and bytes when false, so the NaN counts only in the row that passes true.
    // The scale row passes false, which leaves the infinite scale as its only fault.
    const float heights[] = {0.0f, 1.0f, kNaN, 0.0f};
    // A good shape shared by the compound, body and collider rows, so their refusals come from the
    // mass or matrix. The loop below does not drain the pool between rows, since later rows still
    // need it.
    Physics3DShape* box = Physics3DShape::createBox(Vec3(1, 1, 1));
    const struct {
        const char* name;
        // Returns true if an object came out or, for the ray, if something was hit; every row must
        // return false.
        std::function<bool()> made;
    } cases[] = {
        {"box", [] { return Physics3DShape::createBox(kNaNVec) != nullptr; }},
        {"sphere", [] { return Physics3DShape::createSphere(kInf) != nullptr; }},
        {"cylinder", [] { return Physics3DShape::createCylinder(1.0f, kNaN) != nullptr; }},
        {"capsule", [] { return Physics3DShape::createCapsule(kNaN, 1.0f) != nullptr; }},
        {"convex hull", [&] { return Physics3DShape::createConvexHull(hull, 4) != nullptr; }},
        {"mesh", [&] { return Physics3DShape::createMesh(triangle, 1) != nullptr; }},
        {"heightfield heights",
         [&] { return Physics3DShape::createHeightfield(2, 2, heights, 1.0f, 0.0f, 1.0f, true, false) != nullptr; }},
        {"heightfield scale",
         [&] { return Physics3DShape::createHeightfield(2, 2, heights, kInf, 0.0f, 1.0f, false, false) != nullptr; }},
        {"compound",
         [&] {
             return Physics3DShape::createCompoundShape({{box, matrixWith(kNaN)}}) != nullptr;
         }},
        {"body mass",
         [&] {
             Physics3DRigidBodyDescriptor des;
             des.mass = kNaN;
             des.shape = box;
             return Physics3DRigidBody::create(&des) != nullptr;
         }},
        {"body transform",
         [&] {
             Physics3DRigidBodyDescriptor des;
             des.mass = 1.0f;
             des.shape = box;
             // The mass and shape are good here, as the transform is in the row before, so each
             // row tests one field of the descriptor.
             des.originalTransform = matrixWith(kInf);
             return Physics3DRigidBody::create(&des) != nullptr;
         }},
        {"collider", [&] { return Physics3DCollider::create(box, matrixWith(kNaN)) != nullptr; }},
        {"ray",
         [&] {
             Physics3DWorld::HitResult hit;
             return world->rayCast(Vec3(0, 10, 0), kNaNVec, &hit);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        EXPECT_FALSE(c.made());
        // The false result alone is not enough: a ray that simply missed would give it too. The
        // log line tells a refusal from a miss.
        EXPECT_EQ(logs.countContaining("is refused"), 1u);
    }
    // A new capture for the calls that must succeed, which use the same arrays as the refused rows
    // and must log no refusal.
    LogCapture logs;
    EXPECT_NE(Physics3DShape::createHeightfield(2, 2, heights, 1.0f, 0.0f, 1.0f, false, false), nullptr)
        << "byte heights have no NaN";
    EXPECT_NE(Physics3DShape::createConvexHull(hull, 2), nullptr) << "the points before the NaN are fine";
    EXPECT_EQ(logs.countContaining("is refused"), 0u);
}

} // namespace
} // namespace fw::test

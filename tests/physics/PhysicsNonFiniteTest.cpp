// NaN and infinite numbers stop at the engine's physics calls (the library's
// assertions end the process on them): each call below is refused with a log
// line and changes nothing, and the world steps on with finite bodies.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "LogCapture.h"
#include "PhysicsTestSupport.h"
#include "physics/PhysicsJoint.h"

namespace fw::test {
namespace {

// Feeds physics calls numbers they must refuse and checks that a log line appears and the old
// values stay. Two tests run tables of small functions: each row gets fresh bodies, a LogCapture
// is opened once they are set up, the row is applied, and the log and the bodies are then
// examined. The first table steps the world after the call, to show that nothing bad reached the
// simulation; the second compares exact masses and moments. A last test applies the same idea to
// point indices out of range.
class PhysicsNonFiniteTest : public PhysicsTest {};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST_F(PhysicsNonFiniteTest, BodyShapeJointAndWorldCallsRefuseThem)
{
    // Every row takes two bodies so that one loop can run them all; only the joint rows use both.
    // The type is std::function because some rows capture the fixture to reach its world.
    const struct {
        const char* call;
        std::function<void(PhysicsBody*, PhysicsBody*)> apply;
    } cases[] = {
        {"setAngularVelocity(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->setAngularVelocity(kNaN); }},
        {"setMass(inf)", [](PhysicsBody* b, PhysicsBody*) { b->setMass(kInf); }},
        {"setPositionOffset(NaN, 0)", [](PhysicsBody* b, PhysicsBody*) { b->setPositionOffset(Vec2(kNaN, 0)); }},
        {"setMoment(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->setMoment(kNaN); }},
        {"addMass(inf)", [](PhysicsBody* b, PhysicsBody*) { b->addMass(kInf); }},
        {"addMoment(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->addMoment(kNaN); }},
        {"setVelocity(inf, 0)", [](PhysicsBody* b, PhysicsBody*) { b->setVelocity(Vec2(kInf, 0)); }},
        {"applyForce(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->applyForce(Vec2(kNaN, kNaN)); }},
        {"applyImpulse(-inf)", [](PhysicsBody* b, PhysicsBody*) { b->applyImpulse(Vec2(0, -kInf)); }},
        {"applyTorque(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->applyTorque(kNaN); }},
        {"setLinearDamping(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->setLinearDamping(kNaN); }},
        {"setAngularDamping(inf)", [](PhysicsBody* b, PhysicsBody*) { b->setAngularDamping(kInf); }},
        {"setVelocityLimit(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->setVelocityLimit(kNaN); }},
        {"setAngularVelocityLimit(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->setAngularVelocityLimit(kNaN); }},
        {"shape setFriction(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->getShapes().front()->setFriction(kNaN); }},
        {"shape setRestitution(inf)",
         [](PhysicsBody* b, PhysicsBody*) { b->getShapes().front()->setRestitution(kInf); }},
        {"shape setDensity(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->getShapes().front()->setDensity(kNaN); }},
        {"shape setMass(inf)", [](PhysicsBody* b, PhysicsBody*) { b->getShapes().front()->setMass(kInf); }},
        {"node setPosition(NaN)", [](PhysicsBody* b, PhysicsBody*) { b->getNode()->setPosition(kNaN, kNaN); }},
        {"node setRotation(inf)", [](PhysicsBody* b, PhysicsBody*) { b->getNode()->setRotation(kInf); }},
        {"joint spring stiffness NaN",
         [this](PhysicsBody* a, PhysicsBody* b) {
             // The joint is built from finite numbers, so that the refusals come from the two
             // setters. Adding it to the world makes the following steps run on the values it
             // kept.
             PhysicsJointSpring* joint = PhysicsJointSpring::construct(a, b, Vec2::ZERO, Vec2::ZERO, 1, 1);
             ASSERT_NE(joint, nullptr);
             joint->setStiffness(kNaN);
             joint->setMaxForce(kNaN);
             world->addJoint(joint);
         }},
        {"joint motor of rate inf",
         [](PhysicsBody* a, PhysicsBody* b) { EXPECT_EQ(PhysicsJointMotor::construct(a, b, kInf), nullptr); }},
        {"world setGravity(NaN)", [this](PhysicsBody*, PhysicsBody*) { world->setGravity(Vec2(kNaN, 0)); }},
        {"world setSpeed(inf)", [this](PhysicsBody*, PhysicsBody*) { world->setSpeed(kInf); }},
        {"circle of radius NaN",
         [](PhysicsBody*, PhysicsBody*) { EXPECT_EQ(PhysicsBody::createCircle(kNaN), nullptr); }},
        {"body of mass NaN", [](PhysicsBody*, PhysicsBody*) { EXPECT_EQ(PhysicsBody::create(kNaN), nullptr); }},
        {"box of width inf",
         [](PhysicsBody*, PhysicsBody*) { EXPECT_EQ(PhysicsBody::createBox(Size(kInf, 1)), nullptr); }},
    };
    for (const auto& c : cases) {
        // Names the row in the message of a failed check, since all rows share the same lines.
        SCOPED_TRACE(c.call);
        PhysicsBody* ball = PhysicsBody::createCircle(1, PhysicsMaterial(1, 0, 1));
        addNode(ball, Vec2(0, 10));
        PhysicsBody* other = PhysicsBody::createCircle(1, PhysicsMaterial(1, 0, 1));
        addNode(other, Vec2(5, 10));
        // One step before the call, so that the bodies are already in the simulation when the bad
        // number arrives.
        run(1);
        // Opened after the setup, so only messages from the call and the three steps after it are
        // counted.
        LogCapture logs;
        c.apply(ball, other);
        // These steps run under the capture too: a bad node position or rotation matters once the
        // step carries it to the body.
        run(3);
        // At least one line, not exactly one, because a row may make several refused calls, as the
        // spring row does.
        EXPECT_GE(logs.countContaining("not finite is refused"), 1u);
        const Vec2 p = ball->getPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_TRUE(std::isfinite(ball->getAngularVelocity()));
        // The world is shared by all rows, so bodies and joints are taken out again. Gravity and
        // speed are put back as well, so that no row depends on the one before.
        ball->getNode()->removeFromParent();
        other->getNode()->removeFromParent();
        world->removeAllJoints();
        world->setGravity(Vec2(0, -98));
        world->setSpeed(1);
    }
}

// The library aborts the process on a negative mass or moment, and a zero one
// gives infinite speeds: the creates give null, the setters keep what was set.
TEST_F(PhysicsNonFiniteTest, MassesAndMomentsThatAreNotPositiveAreRefused)
{
    const struct {
        const char* call;
        // Returns true if the value was refused and the old one kept. In the setter rows the comma
        // operator runs the setter first and yields the comparison: setMass(-1) runs, then
        // getMass() must still be 3.
        std::function<bool(PhysicsBody*)> refusedAndKept;
    } cases[] = {
        {"create(-1)", [](PhysicsBody*) { return PhysicsBody::create(-1) == nullptr; }},
        {"create(0)", [](PhysicsBody*) { return PhysicsBody::create(0) == nullptr; }},
        {"create(-1, 1)", [](PhysicsBody*) { return PhysicsBody::create(-1, 1) == nullptr; }},
        {"create(1, -1)", [](PhysicsBody*) { return PhysicsBody::create(1, -1) == nullptr; }},
        {"create(1, 0)", [](PhysicsBody*) { return PhysicsBody::create(1, 0) == nullptr; }},
        {"setMass(-1)", [](PhysicsBody* b) { return b->setMass(-1), b->getMass() == 3.0f; }},
        {"setMass(0)", [](PhysicsBody* b) { return b->setMass(0), b->getMass() == 3.0f; }},
        {"setMoment(-1)", [](PhysicsBody* b) { return b->setMoment(-1), b->getMoment() == 4.0f; }},
        {"setMoment(0)",
         [](PhysicsBody* b) {
             // && binds tighter than the comma, so the setter runs first and both comparisons
             // count. The second one asks the library's body, which must agree with the engine's
             // own value.
             return b->setMoment(0), b->getMoment() == 4.0f && cpBodyGetMoment(b->getCPBody()) == 4.0;
         }},
        {"shape setMass(-1)",
         [](PhysicsBody* b) {
             PhysicsShape* shape = b->getFirstShape();
             // The shape's mass is worked out from its area, about 3.14 for radius 1 and density
             // 1, so it is read first instead of being written as a constant.
             const float before = shape->getMass();
             shape->setMass(-1);
             // A shape's mass can count towards its body, so the body's total of 3 must be
             // untouched as well.
             return shape->getMass() == before && b->getMass() == 3.0f;
         }},
        {"shape setMoment(-1)",
         [](PhysicsBody* b) {
             PhysicsShape* shape = b->getFirstShape();
             const float before = shape->getMoment();
             shape->setMoment(-1);
             // Same rule for the moment: neither the shape's share nor the body's 4 may move.
             return shape->getMoment() == before && b->getMoment() == 4.0f;
         }},
        {"shape setDensity(-1)",
         [](PhysicsBody* b) {
             PhysicsShape* shape = b->getFirstShape();
             shape->setDensity(-1);
             // Density 1 comes from the material the loop gives the shape. Had -1 been taken, the
             // shape's mass would have changed with it.
             return shape->getDensity() == 1.0f && b->getMass() == 3.0f;
         }},
        {"createCircle of density -1",
         [](PhysicsBody*) { return PhysicsBody::createCircle(1, PhysicsMaterial(-1, 0, 0)) == nullptr; }},
        {"box shape of density -1",
         [](PhysicsBody*) { return PhysicsShapeBox::create(Size(1, 1), PhysicsMaterial(-1, 0, 0)) == nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The rows rely on these numbers: mass 3 and moment 4.
        PhysicsBody* body = PhysicsBody::create(3, 4);
        ASSERT_NE(body, nullptr);
        // The false keeps the shape's mass and moment out of the body's. Otherwise the mass would
        // be about 3 + 3.14 and the rows would compare with the wrong number.
        body->addShape(PhysicsShapeCircle::create(1, PhysicsMaterial(1, 0, 0)), false);
        LogCapture logs;
        EXPECT_TRUE(c.refusedAndKept(body));
        // Exactly one line: each row makes one bad call, and it must be reported once, not again
        // by an inner call.
        EXPECT_EQ(logs.countContaining("is refused"), 1u);
        // Checked for every row, so a refused moment or density must not disturb the library's
        // mass either.
        EXPECT_EQ(cpBodyGetMass(body->getCPBody()), 3.0);
    }
    // Zero stays a valid share for a shape: it adds nothing to its body.
    PhysicsShape* weightless = PhysicsShapeCircle::create(1, PhysicsMaterial(0, 0, 0));
    ASSERT_NE(weightless, nullptr);
    EXPECT_EQ(weightless->getMass(), 0.0f);
}

TEST_F(PhysicsNonFiniteTest, APolygonPointPastItsCornersIsRefused)
{
    PhysicsShapeBox* box = PhysicsShapeBox::create(Size(2, 2));
    ASSERT_NE(box, nullptr);
    LogCapture logs;
    // Valid indices are 0 to 3. The values are the nearest one on each side and the largest int,
    // which would overflow if the check added to it.
    for (int i : {-1, 4, std::numeric_limits<int>::max()}) {
        // The corners lie at -1 and 1, so a zero vector cannot be mistaken for one of them.
        EXPECT_EQ(box->getPoint(i), Vec2::ZERO) << i;
    }
    EXPECT_EQ(logs.countContaining("is not one of its 4 points"), 3u);
    EXPECT_EQ(box->getPoint(2), Vec2(1, 1));
}

} // namespace
} // namespace fw::test

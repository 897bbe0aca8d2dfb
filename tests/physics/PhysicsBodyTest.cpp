// Bodies: mass and moment bookkeeping, the node component, and the copies of
// the node's transform into the simulation and back.
#include <cmath>

#include "PhysicsTestSupport.h"

namespace fw::test {
namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class PhysicsBodyTest : public PhysicsTest {};

TEST_F(PhysicsBodyTest, MassAndMomentDefaultsGiveWayToTheFirstShape)
{
    PhysicsBody* body = PhysicsBody::create();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->getMass(), 1.0f);
    EXPECT_FLOAT_EQ(body->getMoment(), 200.0f);
    EXPECT_EQ(body->getCategoryBitmask(), -1);
    EXPECT_EQ(body->getContactTestBitmask(), 0);

    // 10 x 20 at density 2 gives a mass of 400. The default mass of 1 is replaced, not added to,
    // or the body would weigh 401.
    PhysicsShapeBox* box = PhysicsShapeBox::create(Size(10, 20), PhysicsMaterial(2, 0, 0));
    body->addShape(box);
    EXPECT_FLOAT_EQ(body->getMass(), 400.0f);
    EXPECT_NEAR(body->getMoment(), box->getMoment(), 1e-3f);
    EXPECT_DOUBLE_EQ(cpBodyGetMass(body->getCPBody()), 400.0);

    // A second shape adds.
    PhysicsShapeBox* second = body->addShape(PhysicsShapeBox::create(Size(1, 1), PhysicsMaterial(1, 0, 0)))
                                  ? static_cast<PhysicsShapeBox*>(body->getShapes().back())
                                  : nullptr;
    // 1 x 1 at density 1 adds exactly 1, which makes 401.
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(body->getMass(), 401.0f);
    body->removeShape(second);
    // With its last shape gone the body falls back to the defaults it was created with.
    body->removeShape(box);
    EXPECT_FLOAT_EQ(body->getMass(), 1.0f);
    EXPECT_FLOAT_EQ(body->getMoment(), 200.0f);
    EXPECT_EQ(box->getBody(), nullptr);

    // Bodies of given mass, and the factories' shapes.
    EXPECT_FLOAT_EQ(PhysicsBody::create(5)->getMass(), 5.0f);
    EXPECT_FLOAT_EQ(PhysicsBody::create(5, 7)->getMoment(), 7.0f);
    PhysicsBody* edge = PhysicsBody::createEdgeBox(Size(10, 10));
    // An edge box is not dynamic: its mass is infinite and Chipmunk holds it as a kinematic body.
    EXPECT_FALSE(edge->isDynamic());
    EXPECT_EQ(edge->getMass(), PHYSICS_INFINITY);
    EXPECT_EQ(cpBodyGetType(edge->getCPBody()), CP_BODY_TYPE_KINEMATIC);
    EXPECT_FLOAT_EQ(PhysicsBody::createCircle(1)->getFirstShape()->getDensity(), 0.1f);
}

TEST_F(PhysicsBodyTest, AShapeMovesBetweenBodiesWithItsMass)
{
    PhysicsBody* first = PhysicsBody::createBox(Size(2, 2), PhysicsMaterial(1, 0, 0));
    PhysicsBody* second = PhysicsBody::create();
    PhysicsShape* shape = first->getFirstShape();
    // The factories autorelease, so without these two references clearing the pool would destroy
    // the bodies.
    first->retain();
    second->retain();
    // Only the first body holds the shape.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The first body drops the shape during this call, and it held the only reference, so addShape
    // must keep the shape alive across the move. The mass of 2 x 2 x 1 = 4 goes with it.
    second->addShape(shape);
    EXPECT_EQ(shape->getBody(), second);
    EXPECT_TRUE(first->getShapes().empty());
    EXPECT_FLOAT_EQ(first->getMass(), 1.0f);
    EXPECT_FLOAT_EQ(second->getMass(), 4.0f);
    first->release();
    second->release();
}

TEST_F(PhysicsBodyTest, NodeCentreGoesInAndTheMovedCentreComesBack)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(100, 50));
    Node* node = addNode(body, Vec2(200, 300), Size(100, 50));
    node->setAnchorPoint(Vec2(0, 0));
    EXPECT_EQ(scene->getChildren().back()->getComponent("PhysicsBody"), reinterpret_cast<Component*>(body));
    EXPECT_EQ(node->getPhysicsBody(), body);

    world->setGravity(Vec2::ZERO);
    // A step of zero time copies the node's transform in without moving anything. With the anchor
    // at the corner, the centre is (200 + 50, 300 + 25) = (250, 325).
    world->update(0, false);
    EXPECT_EQ(body->getPosition(), Vec2(250, 325));

    body->setVelocity(Vec2(60, -30));
    // Half a second at (60, -30) moves the centre by (30, -15) to (280, 310). The node's corner
    // lies (50, 25) below that, at (230, 285).
    world->update(0.5f, false);
    EXPECT_NEAR(body->getPosition().x, 280, 1e-3);
    EXPECT_NEAR(body->getPosition().y, 310, 1e-3);
    EXPECT_NEAR(node->getPosition().x, 230, 1e-3);
    EXPECT_NEAR(node->getPosition().y, 285, 1e-3);
    EXPECT_NEAR(node->getRotation(), 0, 1e-4);
}

TEST_F(PhysicsBodyTest, RotationsTurnIntoAnglesAndBack)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(10, 10));
    Node* parent = Node::create();
    parent->setRotation(30);
    parent->setPosition(100, 100);
    scene->addChild(parent);
    Node* node = Node::create();
    // Must be set before the body is attached, because the offset is taken from the node's
    // rotation at that moment.
    node->setRotation(15);
    parent->addChild(node);
    node->setPhysicsBody(body);
    world->setGravity(Vec2::ZERO);

    world->update(0, false);
    // Clockwise degrees become counter-clockwise radians; the node's own
    // rotation when the body was attached is added on top as its offset.
    EXPECT_FLOAT_EQ(body->getRotationOffset(), 15);
    // The node's world rotation is 30 + 15 = 45, and the offset of 15 makes 60 degrees clockwise,
    // hence the minus sign.
    EXPECT_NEAR(cpBodyGetAngle(body->getCPBody()), -(45 + 15) * M_PI / 180, 1e-6);
    EXPECT_NEAR(body->getPosition().x, 100, 1e-3);

    body->setAngularVelocity(static_cast<float>(-M_PI / 2)); // a quarter turn a second, clockwise
    world->update(1, false);
    // The simulation turns from 60 to 150 degrees; less the offset of 15 the body reports 135. The
    // node keeps its rotation relative to its parent, so 135 - 30 = 105.
    EXPECT_NEAR(body->getRotation(), 135, 1e-2);
    EXPECT_NEAR(node->getRotation(), 105, 1e-2);

    // Removing the body from its node takes it out of the world.
    node->setPhysicsBody(nullptr);
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    EXPECT_TRUE(world->getAllBodies().empty());
}

TEST_F(PhysicsBodyTest, VelocityLimitsGravitySwitchAndDamping)
{
    PhysicsBody* body = PhysicsBody::createCircle(1);
    addNode(body, Vec2(0, 0));
    world->update(0, false);
    body->setVelocityLimit(10);
    // The speed of (30, 40) is 50, well over the limit, yet the limit acts only when the
    // simulation steps. The step below scales it down to 10.
    body->setVelocity(Vec2(30, 40));
    world->step(0.1f); // auto-step on: nothing
    EXPECT_EQ(body->getVelocity(), Vec2(30, 40));
    world->setAutoStep(false);
    world->step(0.1f);
    EXPECT_NEAR(body->getVelocity().length(), 10, 1e-3);

    body->setGravityEnable(false);
    // Lifts the limit so that gravity is the only thing left that could change the velocity; the
    // exact comparison then shows that it did not.
    body->setVelocityLimit(PHYSICS_INFINITY);
    body->setVelocity(Vec2(4, 0));
    world->step(0.1f);
    EXPECT_EQ(body->getVelocity(), Vec2(4, 0));

    body->setLinearDamping(5);
    // Damping is applied by the body's own update and not by the world's step: 4 * (1 - 0.1 * 5) =
    // 2.
    body->update(0.1f);
    EXPECT_NEAR(body->getVelocity().x, 2, 1e-5);
}

TEST_F(PhysicsBodyTest, ADisabledBodyStaysListedButLeavesTheSpace)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(1, 1));
    addNode(body, Vec2(0, 0));
    world->update(0, false);
    ASSERT_TRUE(inSpace(body));
    // The body leaves the space at once, with no update in between, while the world's own list
    // still counts it.
    body->setEnabled(false);
    EXPECT_FALSE(inSpace(body));
    EXPECT_EQ(world->getAllBodies().size(), 1);
    body->setEnabled(true);
    world->update(0, false);
    EXPECT_TRUE(inSpace(body));
}

TEST_F(PhysicsBodyTest, ABodyWithoutRotationStaysUnturnableThroughAChangeOfKind)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(10, 10));
    // Kept for later, since Chipmunk's copy is about to be overwritten with infinity while the
    // body goes on reporting this value.
    const float moment = body->getMoment();
    body->setRotationEnable(false);
    EXPECT_EQ(cpBodyGetMoment(body->getCPBody()), PHYSICS_INFINITY);
    // Going static and back makes the body set up its Chipmunk mass and moment again; the infinite
    // moment has to survive that, or the body could turn once more.
    body->setDynamic(false);
    body->setDynamic(true);
    EXPECT_EQ(cpBodyGetMoment(body->getCPBody()), PHYSICS_INFINITY);
    EXPECT_FLOAT_EQ(body->getMoment(), moment);
    body->setRotationEnable(true);
    EXPECT_NEAR(cpBodyGetMoment(body->getCPBody()), moment, 1e-3);
}

} // namespace
} // namespace fw::test

#include "physics3d/Physics3DConstraint.h"

#include <btBulletDynamicsCommon.h>

#include <new>

#include "base/fwMacros.h"
#include "math/BulletConversion.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DWorld.h"

namespace fw {

Physics3DConstraint::~Physics3DConstraint()
{
    // Released through a body's list alone, it must not stay in a simulation.
    if (_world) {
        _world->detachConstraint(this);
    }
    FW_SAFE_RELEASE(_bodyA);
    FW_SAFE_RELEASE(_bodyB);
    delete _btConstraint;
}

void Physics3DConstraint::setUp(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB)
{
    _btConstraint = constraint;
    _bodyA = bodyA;
    _bodyB = bodyB;
    FW_SAFE_RETAIN(_bodyA);
    FW_SAFE_RETAIN(_bodyB);
}

float Physics3DConstraint::getBreakingImpulse() const
{
    return _btConstraint ? _btConstraint->getBreakingImpulseThreshold() : 0.0f;
}

void Physics3DConstraint::setBreakingImpulse(float impulse)
{
    if (_btConstraint) {
        _btConstraint->setBreakingImpulseThreshold(impulse);
    }
}

bool Physics3DConstraint::isEnabled() const
{
    return _btConstraint && _btConstraint->isEnabled();
}

void Physics3DConstraint::setEnabled(bool enabled)
{
    if (_btConstraint) {
        _btConstraint->setEnabled(enabled);
    }
}

int Physics3DConstraint::getOverrideNumSolverIterations() const
{
    return _btConstraint ? _btConstraint->getOverrideNumSolverIterations() : 0;
}

void Physics3DConstraint::setOverrideNumSolverIterations(int overrideNumIterations)
{
    if (_btConstraint) {
        _btConstraint->setOverrideNumSolverIterations(overrideNumIterations);
    }
}

Physics3DPointToPointConstraint::Physics3DPointToPointConstraint()
{
    _constraintType = ConstraintType::POINT_TO_POINT;
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA)
{
    auto* ret = new (std::nothrow) Physics3DPointToPointConstraint();
    if (ret && ret->init(rbA, pivotPointInA)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB)
{
    auto* ret = new (std::nothrow) Physics3DPointToPointConstraint();
    if (ret && ret->init(rbA, rbB, pivotPointInA, pivotPointInB)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA)
{
    if (_btConstraint || !rbA || !rbA->getRigidBody()) {
        return false;
    }
    setUp(new btPoint2PointConstraint(*rbA->getRigidBody(), convertVec3TobtVector3(pivotPointInA)), rbA, nullptr);
    return true;
}

bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotPointInA,
                                           const Vec3& pivotPointInB)
{
    if (_btConstraint || !rbA || !rbA->getRigidBody() || !rbB || !rbB->getRigidBody()) {
        return false;
    }
    setUp(new btPoint2PointConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), convertVec3TobtVector3(pivotPointInA),
                                      convertVec3TobtVector3(pivotPointInB)),
          rbA, rbB);
    return true;
}

void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA)
{
    if (_btConstraint) {
        static_cast<btPoint2PointConstraint*>(_btConstraint)->setPivotA(convertVec3TobtVector3(pivotA));
    }
}

void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB)
{
    if (_btConstraint) {
        static_cast<btPoint2PointConstraint*>(_btConstraint)->setPivotB(convertVec3TobtVector3(pivotB));
    }
}

Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const
{
    return _btConstraint ? convertbtVector3ToVec3(static_cast<btPoint2PointConstraint*>(_btConstraint)->getPivotInA())
                         : Vec3::ZERO;
}

Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const
{
    return _btConstraint ? convertbtVector3ToVec3(static_cast<btPoint2PointConstraint*>(_btConstraint)->getPivotInB())
                         : Vec3::ZERO;
}

} // namespace fw

#include "physics/PhysicsJoint.h"

#include <chipmunk/chipmunk.h>

#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

namespace fw {

PhysicsJoint::~PhysicsJoint()
{
    setCollisionEnable(true);
    for (cpConstraint* constraint : _cpConstraints) {
        cpConstraintFree(constraint);
    }
}

bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b)
{
    _bodyA = a;
    _bodyB = b;
    if (a) {
        a->_joints.push_back(this);
    }
    if (b && b != a) {
        b->_joints.push_back(this);
    }
    return true;
}

bool PhysicsJoint::addConstraint(cpConstraint* constraint)
{
    if (!constraint) {
        return false;
    }
    _cpConstraints.push_back(constraint);
    return true;
}

bool PhysicsJoint::initJoint()
{
    if (!_world) {
        return false;
    }
    if (_initDirty) {
        if (!createConstraints()) {
            return false;
        }
        for (cpConstraint* constraint : _cpConstraints) {
            cpConstraintSetMaxForce(constraint, _maxForce);
            // The share of the error left after a second at 60 steps a second.
            cpConstraintSetErrorBias(constraint, 5.822859e-5f);
        }
        _initDirty = false;
    }
    // A joint that left its world and comes back brings its constraints.
    for (cpConstraint* constraint : _cpConstraints) {
        if (!cpConstraintGetSpace(constraint)) {
            cpSpaceAddConstraint(_world->getSpace(), constraint);
        }
    }
    return true;
}

void PhysicsJoint::setEnable(bool enable)
{
    if (enable == _enable) {
        return;
    }
    _enable = enable;
    if (_world) {
        if (enable) {
            _world->addJoint(this);
        } else {
            _world->removeJoint(this, false);
        }
    }
}

void PhysicsJoint::removeFormWorld()
{
    if (_world) {
        _world->removeJoint(this, false);
    }
}

void PhysicsJoint::setMaxForce(float force)
{
    _maxForce = force;
    for (cpConstraint* constraint : _cpConstraints) {
        cpConstraintSetMaxForce(constraint, force);
    }
}

} // namespace fw

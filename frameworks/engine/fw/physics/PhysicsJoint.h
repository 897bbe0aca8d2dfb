// What ties two 2D bodies together through one or more simulation
// constraints. A joint is a plain object: the caller owns it until it hands it
// to a world with addJoint; the world then makes its constraints at its next
// update and deletes it when it is removed for good. The kinds derive from
// this class and make their constraints in createConstraints.
#pragma once

#include <vector>

#include "physics/PhysicsShape.h"

struct cpConstraint;

namespace fw {

class PhysicsBody;
class PhysicsWorld;

class PhysicsJoint {
public:
    virtual ~PhysicsJoint();

    PhysicsBody* getBodyA() const { return _bodyA; }
    PhysicsBody* getBodyB() const { return _bodyB; }
    PhysicsWorld* getWorld() const { return _world; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Disabling takes the joint out of its world without deleting it;
    // enabling puts it back.
    void setEnable(bool enable);
    bool isEnabled() const { return _enable; }
    // Whether the two bodies still collide with each other.
    void setCollisionEnable(bool enable) { _collisionEnable = enable; }
    bool isCollisionEnabled() const { return _collisionEnable; }
    // Leaves the world without being deleted.
    void removeFormWorld();
    void setMaxForce(float force);
    float getMaxForce() const { return _maxForce; }

    // Makes the constraints and puts them into the world's space; true at
    // once when they exist.
    bool initJoint();
    const std::vector<cpConstraint*>& getCPConstraints() const { return _cpConstraints; }

protected:
    PhysicsJoint() = default;
    bool init(PhysicsBody* a, PhysicsBody* b);
    // Fills _cpConstraints; false when the library cannot make one.
    virtual bool createConstraints() { return false; }
    // Keeps a made constraint; false (and nothing kept) for null.
    bool addConstraint(cpConstraint* constraint);

    std::vector<cpConstraint*> _cpConstraints;
    PhysicsBody* _bodyA = nullptr;
    PhysicsBody* _bodyB = nullptr;
    PhysicsWorld* _world = nullptr;
    bool _enable = false;
    bool _collisionEnable = true;
    bool _destroyMark = false;
    int _tag = 0;
    float _maxForce = PHYSICS_INFINITY;
    bool _initDirty = true;

    friend class PhysicsWorld;
};

} // namespace fw

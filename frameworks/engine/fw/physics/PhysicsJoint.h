// What ties two 2D bodies together through one or more simulation
// constraints. A joint is a plain object: the caller owns it until it hands it
// to a world with addJoint; the world then makes its constraints at its next
// update and deletes it when it is removed for good. The kinds derive from
// this class and make their constraints in createConstraints.
#pragma once

#include <vector>

#include "math/Vec2.h"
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
    // Makes the kind's constraints if they are not made yet (their bodies'
    // simulation objects must exist); true when they exist afterwards. Making
    // them twice would tie the bodies twice over.
    bool makeConstraints();
    const std::vector<cpConstraint*>& getCPConstraints() const { return _cpConstraints; }

    // Told of each joint just before it is deleted, so that whoever handed it
    // out (a script's value of it) lets go of it. One observer at a time;
    // null for none.
    using DeleteObserver = void (*)(PhysicsJoint* joint);
    static void setDeleteObserver(DeleteObserver observer);

protected:
    PhysicsJoint() = default;
    bool init(PhysicsBody* a, PhysicsBody* b);
    // Fills _cpConstraints; false when the library cannot make one.
    virtual bool createConstraints() { return false; }
    // Keeps a made constraint; false (and nothing kept) for null.
    bool addConstraint(cpConstraint* constraint);
    cpConstraint* firstConstraint() const { return _cpConstraints.empty() ? nullptr : _cpConstraints.front(); }
    // Allocates a joint of two distinct bodies; null otherwise.
    template <typename T>
    static T* make(PhysicsBody* a, PhysicsBody* b);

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

// Holds the two bodies together at a point, their rotations equal. Both
// owner nodes move to the anchor when the joint is made; the bodies never
// collide with each other.
class PhysicsJointFixed : public PhysicsJoint {
public:
    static PhysicsJointFixed* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);

protected:
    bool createConstraints() override;
    Vec2 _anchr;
};

// A pin both bodies turn about: one world point, or one local anchor on each.
class PhysicsJointPin : public PhysicsJoint {
public:
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot);
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

protected:
    bool createConstraints() override;
    bool _useSpecificAnchr = false;
    Vec2 _anchr1;
    Vec2 _anchr2;
};

// Keeps the anchors' distance between min and max. Until the joint is in a
// world the accessors read and write the values it will be made with, as do
// the other kinds'.
class PhysicsJointLimit : public PhysicsJoint {
public:
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                        float min, float max);
    // min 0, max the anchors' distance now.
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    bool createConstraints() override;
    Vec2 _anchr1;
    Vec2 _anchr2;
    float _min = 0.0f;
    float _max = 0.0f;
};

// Keeps the anchors at the distance they have when the joint is made.
class PhysicsJointDistance : public PhysicsJoint {
public:
    static PhysicsJointDistance* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

    float getDistance() const;
    void setDistance(float distance);

protected:
    bool createConstraints() override;
    Vec2 _anchr1;
    Vec2 _anchr2;
    float _distance = 0.0f;
    bool _distanceSet = false;
};

// A damped spring between the anchors, at rest at their distance when made.
class PhysicsJointSpring : public PhysicsJoint {
public:
    static PhysicsJointSpring* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                         float stiffness, float damping);

    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    float getRestLength() const;
    void setRestLength(float restLength);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    bool createConstraints() override;
    Vec2 _anchr1;
    Vec2 _anchr2;
    float _stiffness = 0.0f;
    float _damping = 0.0f;
    float _restLength = 0.0f;
    bool _restLengthSet = false;
};

// Body B's anchor slides along a groove of body A.
class PhysicsJointGroove : public PhysicsJoint {
public:
    static PhysicsJointGroove* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB,
                                         const Vec2& anchr2);

    Vec2 getGrooveA() const;
    void setGrooveA(const Vec2& grooveA);
    Vec2 getGrooveB() const;
    void setGrooveB(const Vec2& grooveB);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);

protected:
    bool createConstraints() override;
    Vec2 _grooveA;
    Vec2 _grooveB;
    Vec2 _anchr2;
};

// A damped spring on the bodies' relative angle, at rest at the angle they
// have when the joint is made (radians, as the simulation counts).
class PhysicsJointRotarySpring : public PhysicsJoint {
public:
    static PhysicsJointRotarySpring* construct(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);

    float getRestAngle() const;
    void setRestAngle(float restAngle);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    bool createConstraints() override;
    float _stiffness = 0.0f;
    float _damping = 0.0f;
    float _restAngle = 0.0f;
    bool _restAngleSet = false;
};

// Keeps the relative angle between min and max (radians).
class PhysicsJointRotaryLimit : public PhysicsJoint {
public:
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b, float min, float max);
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b);

    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    bool createConstraints() override;
    float _min = 0.0f;
    float _max = 0.0f;
};

// Lets the relative angle move one way only, in notches of ratchet.
class PhysicsJointRatchet : public PhysicsJoint {
public:
    static PhysicsJointRatchet* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);

    float getAngle() const;
    void setAngle(float angle);
    float getPhase() const;
    void setPhase(float phase);
    float getRatchet() const;
    void setRatchet(float ratchet);

protected:
    bool createConstraints() override;
    float _phase = 0.0f;
    float _ratchet = 0.0f;
    float _angle = 0.0f;
    bool _angleSet = false;
};

// Keeps the angular velocities at a ratio.
class PhysicsJointGear : public PhysicsJoint {
public:
    static PhysicsJointGear* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);

    float getPhase() const;
    void setPhase(float phase);
    float getRatio() const;
    void setRatio(float ratio);

protected:
    bool createConstraints() override;
    float _phase = 0.0f;
    float _ratio = 0.0f;
};

// Drives the relative angular velocity to rate.
class PhysicsJointMotor : public PhysicsJoint {
public:
    static PhysicsJointMotor* construct(PhysicsBody* a, PhysicsBody* b, float rate);

    float getRate() const;
    void setRate(float rate);

protected:
    bool createConstraints() override;
    float _rate = 0.0f;
};

} // namespace fw

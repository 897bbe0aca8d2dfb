// Joints between rigid bodies of the 3D physics: the common base over the
// physics library's constraint, and the point-to-point joint. A constraint
// retains its bodies; a world places it and records it in their lists.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "math/Vec3.h"

class btTypedConstraint;

namespace fw {

class Physics3DRigidBody;
class Physics3DWorld;

class Physics3DConstraint : public Ref {
public:
    enum class ConstraintType : int32_t {
        UNKNOWN = 0,
        POINT_TO_POINT = 1,
        HINGE = 2,
        SLIDER = 3,
        CONE_TWIST = 4,
        SIX_DOF = 5,
    };

    ~Physics3DConstraint() override;

    // These read and write the physics constraint; without one they answer
    // zero and store nothing.
    float getBreakingImpulse() const;
    void setBreakingImpulse(float impulse);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    int getOverrideNumSolverIterations() const;
    void setOverrideNumSolverIterations(int overrideNumIterations);

    ConstraintType getConstraintType() const { return _constraintType; }
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }
    Physics3DRigidBody* getBodyA() const { return _bodyA; }
    Physics3DRigidBody* getBodyB() const { return _bodyB; }
    btTypedConstraint* getbtContraint() const { return _btConstraint; }

protected:
    Physics3DConstraint() = default;
    // Retains the bodies given (either may be null) and takes the constraint.
    void setUp(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB);

    btTypedConstraint* _btConstraint = nullptr;
    Physics3DRigidBody* _bodyA = nullptr;
    Physics3DRigidBody* _bodyB = nullptr;
    ConstraintType _constraintType = ConstraintType::UNKNOWN;
    void* _userData = nullptr;

private:
    friend class Physics3DWorld;

    // The world whose simulation holds the physics constraint, or null.
    // Not retained: each side clears it when it ends.
    Physics3DWorld* _world = nullptr;
};

// Holds a pivot of one body at a point of space, or pivots of two bodies
// together.
class Physics3DPointToPointConstraint : public Physics3DConstraint {
public:
    // Null when a body has no physics body.
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                   const Vec3& pivotPointInA, const Vec3& pivotPointInB);

    // Without a physics constraint until init.
    Physics3DPointToPointConstraint();
    // False, building nothing, when a body has no physics body or the
    // constraint was already built.
    bool init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    bool init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotPointInA, const Vec3& pivotPointInB);

    void setPivotPointInA(const Vec3& pivotA);
    void setPivotPointInB(const Vec3& pivotB);
    Vec3 getPivotPointInA() const;
    Vec3 getPivotPointInB() const;
};

} // namespace fw

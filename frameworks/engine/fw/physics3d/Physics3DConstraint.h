// Joints between rigid bodies of the 3D physics: the common base over the
// physics library's constraint and its five kinds (point-to-point, hinge,
// slider, cone-twist, six degrees of freedom). A constraint retains its
// bodies; a world places it and records it in their lists. Creation answers
// null when a body has no physics body; a wrapper made with a bare
// constructor has no physics constraint, and then every getter answers zero
// (or the identity) and every setter stores nothing.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "math/Mat4.h"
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

    template <typename T>
    T* typed() const
    {
        return static_cast<T*>(_btConstraint);
    }
    // A new wrapper of kind W over the constraint, autoreleased; null (the
    // constraint deleted) when it cannot be allocated.
    template <typename W>
    static W* wrap(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB);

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

// Turns two bodies (or one against space) about one axis.
class Physics3DHingeConstraint : public Physics3DConstraint {
public:
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                            bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotInA, const Vec3& axisInA,
                                            bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotInA,
                                            const Vec3& pivotInB, const Vec3& axisInA, const Vec3& axisInB,
                                            bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& rbAFrame,
                                            const Mat4& rbBFrame, bool useReferenceFrameA = false);

    Physics3DHingeConstraint();

    // Both names of each side read the same frame.
    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    Mat4 getAFrame() const { return getFrameOffsetA(); }
    Mat4 getBFrame() const { return getFrameOffsetB(); }
    void setFrames(const Mat4& frameA, const Mat4& frameB);

    void setAngularOnly(bool angularOnly);
    bool getAngularOnly() const;
    void enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse);
    void enableMotor(bool enableMotor);
    bool getEnableAngularMotor() const;
    void setMaxMotorImpulse(float maxMotorImpulse);
    float getMaxMotorImpulse() const;
    float getMotorTargetVelosity() const;

    // Limits are angles in radians, kept in [-pi, pi].
    void setLimit(float low, float high, float softness = 0.9f, float biasFactor = 0.3f, float relaxationFactor = 1.0f);
    float getLowerLimit() const;
    float getUpperLimit() const;
    void setAxis(const Vec3& axisInA);

    // From the bodies' current transforms, or from the two given.
    float getHingeAngle() const;
    float getHingeAngle(const Mat4& transA, const Mat4& transB) const;

    void setUseFrameOffset(bool frameOffsetOnOff);
    bool getUseFrameOffset() const;
};

// Lets two bodies slide along, and turn about, one axis.
class Physics3DSliderConstraint : public Physics3DConstraint {
public:
    static Physics3DSliderConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                             const Mat4& frameInB, bool useLinearReferenceFrameA);

    Physics3DSliderConstraint();

    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    // Stores both frames, then recomputes the constraint from the bodies'
    // current world transforms.
    void setFrames(const Mat4& frameA, const Mat4& frameB);

    float getLowerLinLimit() const;
    void setLowerLinLimit(float lowerLimit);
    float getUpperLinLimit() const;
    void setUpperLinLimit(float upperLimit);
    // Angles in radians, stored in [-pi, pi].
    float getLowerAngLimit() const;
    void setLowerAngLimit(float lowerLimit);
    float getUpperAngLimit() const;
    void setUpperAngLimit(float upperLimit);
    bool getUseLinearReferenceFrameA() const;

    // Dir: moving inside the limits; Lim: at a limit; Ortho: against the
    // slider axis. Lin and Ang: the linear and the angular motion.
    float getSoftnessDirLin() const;
    float getRestitutionDirLin() const;
    float getDampingDirLin() const;
    float getSoftnessDirAng() const;
    float getRestitutionDirAng() const;
    float getDampingDirAng() const;
    float getSoftnessLimLin() const;
    float getRestitutionLimLin() const;
    float getDampingLimLin() const;
    float getSoftnessLimAng() const;
    float getRestitutionLimAng() const;
    float getDampingLimAng() const;
    float getSoftnessOrthoLin() const;
    float getRestitutionOrthoLin() const;
    float getDampingOrthoLin() const;
    float getSoftnessOrthoAng() const;
    float getRestitutionOrthoAng() const;
    float getDampingOrthoAng() const;
    void setSoftnessDirLin(float softnessDirLin);
    void setRestitutionDirLin(float restitutionDirLin);
    void setDampingDirLin(float dampingDirLin);
    void setSoftnessDirAng(float softnessDirAng);
    void setRestitutionDirAng(float restitutionDirAng);
    void setDampingDirAng(float dampingDirAng);
    void setSoftnessLimLin(float softnessLimLin);
    void setRestitutionLimLin(float restitutionLimLin);
    void setDampingLimLin(float dampingLimLin);
    void setSoftnessLimAng(float softnessLimAng);
    void setRestitutionLimAng(float restitutionLimAng);
    void setDampingLimAng(float dampingLimAng);
    void setSoftnessOrthoLin(float softnessOrthoLin);
    void setRestitutionOrthoLin(float restitutionOrthoLin);
    void setDampingOrthoLin(float dampingOrthoLin);
    void setSoftnessOrthoAng(float softnessOrthoAng);
    void setRestitutionOrthoAng(float restitutionOrthoAng);
    void setDampingOrthoAng(float dampingOrthoAng);

    void setPoweredLinMotor(bool onOff);
    bool getPoweredLinMotor() const;
    void setTargetLinMotorVelocity(float targetLinMotorVelocity);
    float getTargetLinMotorVelocity() const;
    void setMaxLinMotorForce(float maxLinMotorForce);
    float getMaxLinMotorForce() const;
    void setPoweredAngMotor(bool onOff);
    bool getPoweredAngMotor() const;
    void setTargetAngMotorVelocity(float targetAngMotorVelocity);
    float getTargetAngMotorVelocity() const;
    void setMaxAngMotorForce(float maxAngMotorForce);
    float getMaxAngMotorForce() const;

    float getLinearPos() const;
    float getAngularPos() const;

    void setUseFrameOffset(bool frameOffsetOnOff);
    bool getUseFrameOffset() const;
};

// Keeps a body's axis inside a cone and its twist about it inside a span,
// as a shoulder does.
class Physics3DConeTwistConstraint : public Physics3DConstraint {
public:
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, const Mat4& frameA);
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameA,
                                                const Mat4& frameB);

    Physics3DConeTwistConstraint();

    // The three spans and the three limit parameters together.
    void setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness = 1.0f, float biasFactor = 0.3f,
                  float relaxationFactor = 1.0f);
    float getSwingSpan1() const;
    float getSwingSpan2() const;
    float getTwistSpan() const;
    float getTwistAngle() const;

    Mat4 getAFrame() const;
    Mat4 getBFrame() const;
    Mat4 getFrameOffsetA() const { return getAFrame(); }
    Mat4 getFrameOffsetB() const { return getBFrame(); }
    virtual void setFrames(const Mat4& frameA, const Mat4& frameB);

    void setDamping(float damping);
    void enableMotor(bool b);
    void setMaxMotorImpulse(float maxMotorImpulse);
    void setMaxMotorImpulseNormalized(float maxMotorImpulse);
    float getFixThresh() const;
    void setFixThresh(float fixThresh);

    // The point at the given length along the cone's edge at the angle.
    Vec3 GetPointForAngle(float angleInRadians, float length) const;
};

// Limits each of the three linear and three angular degrees of freedom
// between two bodies, or of one body against a fixed frame.
class Physics3D6DofConstraint : public Physics3DConstraint {
public:
    // One body against a fixed frame: the body is body B and body A is null.
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                           bool useLinearReferenceFrameB);
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                           const Mat4& frameInB, bool useLinearReferenceFrameA);

    Physics3D6DofConstraint();

    void setLinearLowerLimit(const Vec3& linearLower);
    Vec3 getLinearLowerLimit() const;
    void setLinearUpperLimit(const Vec3& linearUpper);
    Vec3 getLinearUpperLimit() const;
    // Angles in radians, each stored in [-pi, pi].
    void setAngularLowerLimit(const Vec3& angularLower);
    Vec3 getAngularLowerLimit() const;
    void setAngularUpperLimit(const Vec3& angularUpper);
    Vec3 getAngularUpperLimit() const;

    // 0 to 2: the linear axes, limited when upper >= lower; 3 to 5: the
    // angular axes, limited when lower <= upper. False for any other index.
    bool isLimited(int limitIndex) const;

    void setUseFrameOffset(bool frameOffsetOnOff);
    bool getUseFrameOffset() const;
};

} // namespace fw

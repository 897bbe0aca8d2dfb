/*
 * Wraps Bullet's joints (point-to-point, hinge, slider, cone-twist and six degrees of freedom) in
 * reference-counted objects that own the Bullet constraint and retain the bodies it joins. The
 * factories first refuse numbers that are not finite and bodies without a Bullet body, then build
 * the Bullet constraint and pass it to setUp, through wrap or, for point-to-point, through init.
 * After that the methods forward to the Bullet object. With no Bullet object, setters do nothing
 * and getters return zero, false or an identity matrix. On destruction a constraint leaves its
 * world before it lets go of anything else.
 */
#include "physics3d/Physics3DConstraint.h"

#include <btBulletDynamicsCommon.h>

#include <new>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "math/BulletConversion.h"
#include "physics3d/Physics3DFinite.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DWorld.h"

namespace fw {

namespace {

// The factories dereference getRigidBody() to build a Bullet constraint, so both the wrapper and
// the Bullet body inside it must exist first.
bool hasPhysicsBody(const Physics3DRigidBody* body)
{
    return body && body->getRigidBody();
}

btTransform toBt(const Mat4& m)
{
    return convertMat4TobtTransform(m);
}
btVector3 toBt(const Vec3& v)
{
    return convertVec3TobtVector3(v);
}

} // namespace

// Takes ownership of a finished Bullet constraint and returns an autoreleased wrapper, which the
// caller must retain to keep. The bodies are retained in setUp; pass null for the side that a
// one-body constraint does not have.
template <typename W>
W* Physics3DConstraint::wrap(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB)
{
    auto* ret = new (std::nothrow) W();
    if (!ret) {
        // The caller has already given the Bullet constraint away, so it has to be freed here or
        // it would leak.
        delete constraint;
        return nullptr;
    }
    static_cast<Physics3DConstraint*>(ret)->setUp(constraint, bodyA, bodyB);
    ret->autorelease();
    return ret;
}

Physics3DConstraint::~Physics3DConstraint()
{
    // Released through a body's list alone, it must not stay in a simulation.
    if (_world) {
        // Detaching runs while the Bullet constraint and the bodies are still held, so the world
        // can take it out of the simulation before it is deleted.
        _world->detachConstraint(this);
    }
    FW_SAFE_RELEASE(_bodyA);
    FW_SAFE_RELEASE(_bodyB);
    delete _btConstraint;
}

// Bullet constraints hold plain references to their rigid bodies, so the wrapper retains both body
// objects for as long as it lives. It must run once per wrapper: a second call would overwrite the
// first constraint and bodies without freeing or releasing them.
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

// Infinity is refused along with NaN, so a joint meant not to break needs a very large finite
// threshold instead.
void Physics3DConstraint::setBreakingImpulse(float impulse)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConstraint::setBreakingImpulse", impulse)) {
        return;
    }
    if (_btConstraint) {
        _btConstraint->setBreakingImpulseThreshold(impulse);
    }
}

// Bullet itself disables a constraint once the impulse applied in a solve reaches the breaking
// threshold, so this can turn false without a call to setEnabled.
bool Physics3DConstraint::isEnabled() const
{
    return _btConstraint && _btConstraint->isEnabled();
}

// Enabling again also mends a joint that Bullet disabled when it broke; the threshold stays the
// same, so it can break again.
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

// Bullet uses a positive number as this constraint's own iteration count; zero or a negative
// number falls back to the count of the world's solver.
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

// Unlike the other joints, this one makes the wrapper first and lets init build the Bullet
// constraint, so the bodies are checked in init and not here.
Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DPointToPointConstraint::create", pivotPointInA)) {
        return nullptr;
    }
    return createInitialized<Physics3DPointToPointConstraint>(
        [&](Physics3DPointToPointConstraint* object) { return object->init(rbA, pivotPointInA); });
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB)
{
    if (physics3d_detail::refusedNotFinite("Physics3DPointToPointConstraint::create", pivotPointInA, pivotPointInB)) {
        return nullptr;
    }
    return createInitialized<Physics3DPointToPointConstraint>(
        [&](Physics3DPointToPointConstraint* object) { return object->init(rbA, rbB, pivotPointInA, pivotPointInB); });
}

// Pins a point of one body to the spot in the world where that point is now. The pivot is in the
// body's own space: for an unrotated body at (0, 5, 0), a pivot of (0, 1, 0) holds it at (0, 6, 0)
// in the world.
bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DPointToPointConstraint::init", pivotPointInA)) {
        return false;
    }
    // An object that already has a constraint is refused, since setUp would overwrite it and leak
    // both it and its body references.
    if (_btConstraint || !rbA || !rbA->getRigidBody()) {
        return false;
    }
    setUp(new btPoint2PointConstraint(*rbA->getRigidBody(), convertVec3TobtVector3(pivotPointInA)), rbA, nullptr);
    return true;
}

bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotPointInA,
                                           const Vec3& pivotPointInB)
{
    if (physics3d_detail::refusedNotFinite("Physics3DPointToPointConstraint::init", pivotPointInA, pivotPointInB)) {
        return false;
    }
    if (_btConstraint || !rbA || !rbA->getRigidBody() || !rbB || !rbB->getRigidBody()) {
        return false;
    }
    // Each pivot is in its own body's space, and the solver pulls the two points together.
    // Unrotated bodies at x = 0 and x = 4 with pivots (2, 0, 0) and (-2, 0, 0) already meet at x =
    // 2; pivots that do not meet draw the bodies towards each other.
    setUp(new btPoint2PointConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), convertVec3TobtVector3(pivotPointInA),
                                      convertVec3TobtVector3(pivotPointInB)),
          rbA, rbB);
    return true;
}

void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DPointToPointConstraint::setPivotPointInA", pivotA)) {
        return;
    }
    if (_btConstraint) {
        // The cast holds because both init methods store a btPoint2PointConstraint. The new pivot
        // is in body A's space and does not move pivot B, so the solver pulls the body to close
        // any gap.
        static_cast<btPoint2PointConstraint*>(_btConstraint)->setPivotA(convertVec3TobtVector3(pivotA));
    }
}

// For a constraint made with one body, the other side is Bullet's fixed body at the origin, so
// pivot B is a world position. Changing it drags body A's pivot to a new place in the world.
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB)
{
    if (physics3d_detail::refusedNotFinite("Physics3DPointToPointConstraint::setPivotPointInB", pivotB)) {
        return;
    }
    if (_btConstraint) {
        static_cast<btPoint2PointConstraint*>(_btConstraint)->setPivotB(convertVec3TobtVector3(pivotB));
    }
}

// A zero vector can mean a missing constraint or a pivot at the body's origin; the result does not
// tell them apart.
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

// ---------------------------------------------------------------- hinge

Physics3DHingeConstraint::Physics3DHingeConstraint()
{
    _constraintType = ConstraintType::HINGE;
}

// Hinges one body to the world. The frame is in the body's space, and Bullet turns the body about
// the frame's z axis through its origin.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                                           bool useReferenceFrameA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::create", rbAFrame)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbA)) {
        return nullptr;
    }
    return wrap<Physics3DHingeConstraint>(
        new btHingeConstraint(*rbA->getRigidBody(), toBt(rbAFrame), useReferenceFrameA), rbA, nullptr);
}

// Takes a pivot and an axis in the body's space instead of a whole frame; Bullet works out the
// other two axes of the frame itself.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA, bool useReferenceFrameA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::create", pivotInA, axisInA)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbA)) {
        return nullptr;
    }
    // The hinge's world side comes from where the body stands at this moment, so the body should
    // be placed before the constraint is created.
    return wrap<Physics3DHingeConstraint>(
        new btHingeConstraint(*rbA->getRigidBody(), toBt(pivotInA), toBt(axisInA), useReferenceFrameA), rbA, nullptr);
}

// Pivot and axis are given once for each body, in that body's own space. Two bodies turned
// differently therefore need different vectors to describe the same hinge line.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB,
                                                           const Vec3& axisInA, const Vec3& axisInB,
                                                           bool useReferenceFrameA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::create", pivotInA, pivotInB, axisInA, axisInB)) {
        return nullptr;
    }
    // Both bodies are required here; a hinge to the world comes from the one-body overloads.
    if (!hasPhysicsBody(rbA) || !hasPhysicsBody(rbB)) {
        return nullptr;
    }
    return wrap<Physics3DHingeConstraint>(new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                                                toBt(pivotInA), toBt(pivotInB), toBt(axisInA),
                                                                toBt(axisInB), useReferenceFrameA),
                                          rbA, rbB);
}

// The z axis of each frame is the hinge axis as seen from that body. The frames also fix the zero
// angle, which is where their x and y axes line up.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Mat4& rbAFrame, const Mat4& rbBFrame,
                                                           bool useReferenceFrameA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::create", rbAFrame, rbBFrame)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbA) || !hasPhysicsBody(rbB)) {
        return nullptr;
    }
    return wrap<Physics3DHingeConstraint>(new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                                                toBt(rbAFrame), toBt(rbBFrame), useReferenceFrameA),
                                          rbA, rbB);
}

Mat4 Physics3DHingeConstraint::getFrameOffsetA() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? convertbtTransformToMat4(hinge->getFrameOffsetA()) : Mat4::IDENTITY;
}

Mat4 Physics3DHingeConstraint::getFrameOffsetB() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? convertbtTransformToMat4(hinge->getFrameOffsetB()) : Mat4::IDENTITY;
}

// Replaces both frames at once, so a caller changing one has to pass the other back, for example
// from getFrameOffsetB. For a one-body hinge, frame B is in world space.
void Physics3DHingeConstraint::setFrames(const Mat4& frameA, const Mat4& frameB)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::setFrames", frameA, frameB)) {
        return;
    }
    if (auto* hinge = typed<btHingeConstraint>()) {
        hinge->setFrames(toBt(frameA), toBt(frameB));
    }
}

// When on, Bullet drops the rows that hold the pivots together and keeps just the angular ones, so
// the bodies may drift apart while still sharing the hinge axis.
void Physics3DHingeConstraint::setAngularOnly(bool angularOnly)
{
    if (auto* hinge = typed<btHingeConstraint>()) {
        hinge->setAngularOnly(angularOnly);
    }
}

bool Physics3DHingeConstraint::getAngularOnly() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge && hinge->getAngularOnly();
}

// Sets the switch, the target velocity in radians a second and the impulse limit in one call. The
// values are checked even when the motor is being turned off.
void Physics3DHingeConstraint::enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::enableAngularMotor", targetVelocity,
                                           maxMotorImpulse)) {
        return;
    }
    if (auto* hinge = typed<btHingeConstraint>()) {
        hinge->enableAngularMotor(enableMotor, targetVelocity, maxMotorImpulse);
    }
}

// Flips just the switch; the velocity and impulse limit set earlier stay and apply again when the
// motor is turned back on.
void Physics3DHingeConstraint::enableMotor(bool enableMotor)
{
    if (auto* hinge = typed<btHingeConstraint>()) {
        hinge->enableMotor(enableMotor);
    }
}

bool Physics3DHingeConstraint::getEnableAngularMotor() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge && hinge->getEnableAngularMotor();
}

// With the limit at zero the motor has no strength, even when it is enabled and has a target
// velocity.
void Physics3DHingeConstraint::setMaxMotorImpulse(float maxMotorImpulse)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::setMaxMotorImpulse", maxMotorImpulse)) {
        return;
    }
    if (auto* hinge = typed<btHingeConstraint>()) {
        hinge->setMaxMotorImpulse(maxMotorImpulse);
    }
}

float Physics3DHingeConstraint::getMaxMotorImpulse() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? hinge->getMaxMotorImpulse() : 0.0f;
}

float Physics3DHingeConstraint::getMotorTargetVelosity() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? hinge->getMotorTargetVelocity() : 0.0f;
}

// The angles are in radians. Bullet stores them as a centre and a half range: low -0.5 and high
// 1.5 become 0.5 and 1. A low above high gives a negative half range, which leaves the hinge free
// to turn.
void Physics3DHingeConstraint::setLimit(float low, float high, float softness, float biasFactor, float relaxationFactor)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::setLimit", low, high, softness, biasFactor,
                                           relaxationFactor)) {
        return;
    }
    if (auto* hinge = typed<btHingeConstraint>()) {
        hinge->setLimit(low, high, softness, biasFactor, relaxationFactor);
    }
}

// Computed from the stored centre and half range and normalised into [-pi, pi], so it can differ
// from the number passed to setLimit.
float Physics3DHingeConstraint::getLowerLimit() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? hinge->getLowerLimit() : 0.0f;
}

// Normalised like the lower limit: after setLimit with low 0 and high 4, the centre and half range
// are both 2 and this returns about -2.28, that is 4 minus 2 pi.
float Physics3DHingeConstraint::getUpperLimit() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? hinge->getUpperLimit() : 0.0f;
}

// Keeps body A's pivot but has Bullet derive body B's frame again from where both bodies stand
// now, so the current pose becomes the new starting point.
void Physics3DHingeConstraint::setAxis(const Vec3& axisInA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DHingeConstraint::setAxis", axisInA)) {
        return;
    }
    if (auto* hinge = typed<btHingeConstraint>()) {
        // Bullet's setAxis takes a non-const reference, so the converted vector needs a named
        // variable.
        btVector3 axis = toBt(axisInA);
        hinge->setAxis(axis);
    }
}

// Measured from the bodies' current transforms, in radians. The result lies between -pi and pi, so
// it jumps at half a turn and does not count full turns.
float Physics3DHingeConstraint::getHingeAngle() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? hinge->getHingeAngle() : 0.0f;
}

// Gives the angle the hinge would have if bodies A and B stood at these world transforms; the
// bodies themselves are not moved.
float Physics3DHingeConstraint::getHingeAngle(const Mat4& transA, const Mat4& transB) const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge ? hinge->getHingeAngle(toBt(transA), toBt(transB)) : 0.0f;
}

void Physics3DHingeConstraint::setUseFrameOffset(bool frameOffsetOnOff)
{
    if (auto* hinge = typed<btHingeConstraint>()) {
        hinge->setUseFrameOffset(frameOffsetOnOff);
    }
}

bool Physics3DHingeConstraint::getUseFrameOffset() const
{
    auto* hinge = typed<btHingeConstraint>();
    return hinge && hinge->getUseFrameOffset();
}

// ---------------------------------------------------------------- slider

Physics3DSliderConstraint::Physics3DSliderConstraint()
{
    _constraintType = ConstraintType::SLIDER;
}

// The bodies slide along and turn about the x axis of the frames, each given in its own body's
// space. The last flag makes frame A, rather than frame B, the one in which the linear movement is
// measured.
Physics3DSliderConstraint* Physics3DSliderConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                             const Mat4& frameInA, const Mat4& frameInB,
                                                             bool useLinearReferenceFrameA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DSliderConstraint::create", frameInA, frameInB)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbA) || !hasPhysicsBody(rbB)) {
        return nullptr;
    }
    return wrap<Physics3DSliderConstraint>(new btSliderConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                                                  toBt(frameInA), toBt(frameInB),
                                                                  useLinearReferenceFrameA),
                                           rbA, rbB);
}

Mat4 Physics3DSliderConstraint::getFrameOffsetA() const
{
    auto* slider = typed<btSliderConstraint>();
    return slider ? convertbtTransformToMat4(slider->getFrameOffsetA()) : Mat4::IDENTITY;
}

Mat4 Physics3DSliderConstraint::getFrameOffsetB() const
{
    auto* slider = typed<btSliderConstraint>();
    return slider ? convertbtTransformToMat4(slider->getFrameOffsetB()) : Mat4::IDENTITY;
}

void Physics3DSliderConstraint::setFrames(const Mat4& frameA, const Mat4& frameB)
{
    if (physics3d_detail::refusedNotFinite("Physics3DSliderConstraint::setFrames", frameA, frameB)) {
        return;
    }
    // The slider's own setFrames recomputes from the bodies' current world
    // transforms.
    if (auto* slider = typed<btSliderConstraint>()) {
        slider->setFrames(toBt(frameA), toBt(frameB));
    }
}

// Each slider parameter is one member of the physics slider of the same name.
#define FW_SLIDER_PARAMETER(Type, Name)                                                                                \
    Type Physics3DSliderConstraint::get##Name() const                                                                  \
    {                                                                                                                  \
        auto* slider = typed<btSliderConstraint>();                                                                    \
        return slider ? static_cast<Type>(slider->get##Name()) : Type();                                               \
    }                                                                                                                  \
    void Physics3DSliderConstraint::set##Name(Type value)                                                              \
    {                                                                                                                  \
        if (physics3d_detail::refusedNotFinite("Physics3DSliderConstraint::set" #Name, value)) {                       \
            return;                                                                                                    \
        }                                                                                                              \
        if (auto* slider = typed<btSliderConstraint>()) {                                                              \
            slider->set##Name(value);                                                                                  \
        }                                                                                                              \
    }

// Each line makes a getter and a setter, here getLowerLinLimit and setLowerLinLimit; without a
// Bullet slider the getter returns 0 or false. For the limits, a lower value above the upper one
// leaves that movement free, and equal values lock it. Bullet starts with linear limits 1 and -1
// and angular limits 0 and 0, so a new slider slides freely but does not turn. Angular limits are
// in radians and normalised into [-pi, pi].
FW_SLIDER_PARAMETER(float, LowerLinLimit)
FW_SLIDER_PARAMETER(float, UpperLinLimit)
FW_SLIDER_PARAMETER(float, LowerAngLimit)
FW_SLIDER_PARAMETER(float, UpperAngLimit)
FW_SLIDER_PARAMETER(float, SoftnessDirLin)
FW_SLIDER_PARAMETER(float, RestitutionDirLin)
FW_SLIDER_PARAMETER(float, DampingDirLin)
FW_SLIDER_PARAMETER(float, SoftnessDirAng)
FW_SLIDER_PARAMETER(float, RestitutionDirAng)
FW_SLIDER_PARAMETER(float, DampingDirAng)
FW_SLIDER_PARAMETER(float, SoftnessLimLin)
FW_SLIDER_PARAMETER(float, RestitutionLimLin)
FW_SLIDER_PARAMETER(float, DampingLimLin)
FW_SLIDER_PARAMETER(float, SoftnessLimAng)
FW_SLIDER_PARAMETER(float, RestitutionLimAng)
FW_SLIDER_PARAMETER(float, DampingLimAng)
FW_SLIDER_PARAMETER(float, SoftnessOrthoLin)
FW_SLIDER_PARAMETER(float, RestitutionOrthoLin)
FW_SLIDER_PARAMETER(float, DampingOrthoLin)
FW_SLIDER_PARAMETER(float, SoftnessOrthoAng)
FW_SLIDER_PARAMETER(float, RestitutionOrthoAng)
FW_SLIDER_PARAMETER(float, DampingOrthoAng)
FW_SLIDER_PARAMETER(bool, PoweredLinMotor)
FW_SLIDER_PARAMETER(float, TargetLinMotorVelocity)
FW_SLIDER_PARAMETER(float, MaxLinMotorForce)
FW_SLIDER_PARAMETER(bool, PoweredAngMotor)
FW_SLIDER_PARAMETER(float, TargetAngMotorVelocity)
FW_SLIDER_PARAMETER(float, MaxAngMotorForce)
FW_SLIDER_PARAMETER(bool, UseFrameOffset)

#undef FW_SLIDER_PARAMETER

bool Physics3DSliderConstraint::getUseLinearReferenceFrameA() const
{
    // There is no setter for this: the choice is made in create.
    auto* slider = typed<btSliderConstraint>();
    return slider && slider->getUseLinearReferenceFrameA();
}

// Bullet stores this value when it prepares the constraint for a step, so after a body is moved by
// hand it still shows the earlier position.
float Physics3DSliderConstraint::getLinearPos() const
{
    auto* slider = typed<btSliderConstraint>();
    return slider ? slider->getLinearPos() : 0.0f;
}

// In radians, and stored during a step like the linear position.
float Physics3DSliderConstraint::getAngularPos() const
{
    auto* slider = typed<btSliderConstraint>();
    return slider ? slider->getAngularPos() : 0.0f;
}

// ---------------------------------------------------------------- cone-twist

Physics3DConeTwistConstraint::Physics3DConeTwistConstraint()
{
    _constraintType = ConstraintType::CONE_TWIST;
}

// Ties one body to the world, with the frame in the body's space. The frame's x axis is the axis
// the joint twists about, and swinging tilts that axis.
Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, const Mat4& frameA)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::create", frameA)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbA)) {
        return nullptr;
    }
    return wrap<Physics3DConeTwistConstraint>(new btConeTwistConstraint(*rbA->getRigidBody(), toBt(frameA)), rbA,
                                              nullptr);
}

// Each frame is in its own body's space; the joint is at rest when the two frames coincide in the
// world.
Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                                   const Mat4& frameA, const Mat4& frameB)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::create", frameA, frameB)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbA) || !hasPhysicsBody(rbB)) {
        return nullptr;
    }
    return wrap<Physics3DConeTwistConstraint>(
        new btConeTwistConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBt(frameA), toBt(frameB)), rbA, rbB);
}

// Each span is in radians and counts to both sides: a twist span of 0.5 allows -0.5 to 0.5, one
// radian in all. The two swing spans may differ, which makes the cone elliptical.
void Physics3DConeTwistConstraint::setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness,
                                            float biasFactor, float relaxationFactor)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::setLimit", swingSpan1, swingSpan2, twistSpan,
                                           softness, biasFactor, relaxationFactor)) {
        return;
    }
    if (auto* cone = typed<btConeTwistConstraint>()) {
        cone->setLimit(swingSpan1, swingSpan2, twistSpan, softness, biasFactor, relaxationFactor);
    }
}

float Physics3DConeTwistConstraint::getSwingSpan1() const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? cone->getSwingSpan1() : 0.0f;
}

float Physics3DConeTwistConstraint::getSwingSpan2() const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? cone->getSwingSpan2() : 0.0f;
}

float Physics3DConeTwistConstraint::getTwistSpan() const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? cone->getTwistSpan() : 0.0f;
}

// Bullet works this angle out while it prepares a step, so it describes the pose at that time and
// not a later change to the bodies.
float Physics3DConeTwistConstraint::getTwistAngle() const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? cone->getTwistAngle() : 0.0f;
}

Mat4 Physics3DConeTwistConstraint::getAFrame() const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? convertbtTransformToMat4(cone->getAFrame()) : Mat4::IDENTITY;
}

Mat4 Physics3DConeTwistConstraint::getBFrame() const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? convertbtTransformToMat4(cone->getBFrame()) : Mat4::IDENTITY;
}

// Moves both attachment frames together; the spans set by setLimit stay, but are now measured from
// the new frames.
void Physics3DConeTwistConstraint::setFrames(const Mat4& frameA, const Mat4& frameB)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::setFrames", frameA, frameB)) {
        return;
    }
    if (auto* cone = typed<btConeTwistConstraint>()) {
        cone->setFrames(toBt(frameA), toBt(frameB));
    }
}

void Physics3DConeTwistConstraint::setDamping(float damping)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::setDamping", damping)) {
        return;
    }
    if (auto* cone = typed<btConeTwistConstraint>()) {
        cone->setDamping(damping);
    }
}

void Physics3DConeTwistConstraint::enableMotor(bool b)
{
    if (auto* cone = typed<btConeTwistConstraint>()) {
        cone->enableMotor(b);
    }
}

// The limit is taken as a plain impulse. This and setMaxMotorImpulseNormalized write the same
// Bullet value, so the later call wins.
void Physics3DConeTwistConstraint::setMaxMotorImpulse(float maxMotorImpulse)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::setMaxMotorImpulse", maxMotorImpulse)) {
        return;
    }
    if (auto* cone = typed<btConeTwistConstraint>()) {
        cone->setMaxMotorImpulse(maxMotorImpulse);
    }
}

// Stores the number together with a flag that makes Bullet scale it by the bodies' resistance to
// turning, so one value suits light and heavy bodies alike. A later setMaxMotorImpulse clears the
// flag.
void Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized(float maxMotorImpulse)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized",
                                           maxMotorImpulse)) {
        return;
    }
    if (auto* cone = typed<btConeTwistConstraint>()) {
        cone->setMaxMotorImpulseNormalized(maxMotorImpulse);
    }
}

float Physics3DConeTwistConstraint::getFixThresh() const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? cone->getFixThresh() : 0.0f;
}

// Bullet compares the swing spans with this threshold and holds a direction fixed when its span is
// smaller. With a threshold of 0.05, a span of 0.02 is locked while one of 0.5 can swing.
void Physics3DConeTwistConstraint::setFixThresh(float fixThresh)
{
    if (physics3d_detail::refusedNotFinite("Physics3DConeTwistConstraint::setFixThresh", fixThresh)) {
        return;
    }
    if (auto* cone = typed<btConeTwistConstraint>()) {
        cone->setFixThresh(fixThresh);
    }
}

// Gives a point on the edge of the swing cone, in the joint's frame: the angle runs once around
// the cone from 0 to 2 pi, and the length is the distance from the tip. It is useful for drawing
// the limit.
Vec3 Physics3DConeTwistConstraint::GetPointForAngle(float angleInRadians, float length) const
{
    auto* cone = typed<btConeTwistConstraint>();
    return cone ? convertbtVector3ToVec3(cone->GetPointForAngle(angleInRadians, length)) : Vec3::ZERO;
}

// ---------------------------------------------------------------- six degrees of freedom

Physics3D6DofConstraint::Physics3D6DofConstraint()
{
    _constraintType = ConstraintType::SIX_DOF;
}

// Here the single body is B, so wrap gets null for A. Bullet takes frame A from the body's pose at
// creation, which makes the limits relative to where the body stands now.
Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameB)
{
    if (physics3d_detail::refusedNotFinite("Physics3D6DofConstraint::create", frameInB)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbB)) {
        return nullptr;
    }
    return wrap<Physics3D6DofConstraint>(
        new btGeneric6DofConstraint(*rbB->getRigidBody(), toBt(frameInB), useLinearReferenceFrameB), nullptr, rbB);
}

// The limits apply to the offset and rotation between the two frames, each given in its own body's
// space. The last flag chooses frame A for the linear limits.
Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                         const Mat4& frameInA, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameA)
{
    if (physics3d_detail::refusedNotFinite("Physics3D6DofConstraint::create", frameInA, frameInB)) {
        return nullptr;
    }
    if (!hasPhysicsBody(rbA) || !hasPhysicsBody(rbB)) {
        return nullptr;
    }
    return wrap<Physics3D6DofConstraint>(new btGeneric6DofConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                                                     toBt(frameInA), toBt(frameInB),
                                                                     useLinearReferenceFrameA),
                                         rbA, rbB);
}

// Each axis is judged by itself against the upper limit: equal values lock it, lower below upper
// gives a range, lower above upper frees it. With lower (0, -1, 1) and upper (0, 1, -1), x is
// locked, y moves between -1 and 1, and z is free.
void Physics3D6DofConstraint::setLinearLowerLimit(const Vec3& linearLower)
{
    if (physics3d_detail::refusedNotFinite("Physics3D6DofConstraint::setLinearLowerLimit", linearLower)) {
        return;
    }
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->setLinearLowerLimit(toBt(linearLower));
    }
}

Vec3 Physics3D6DofConstraint::getLinearLowerLimit() const
{
    // Bullet fills the vector through a reference; the zeros are what the caller gets when there
    // is no constraint. The other three limit getters work the same way.
    btVector3 limit(0, 0, 0);
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->getLinearLowerLimit(limit);
    }
    return convertbtVector3ToVec3(limit);
}

// Bullet starts with both linear limits at zero, so a new constraint allows no linear movement
// until the limits are widened.
void Physics3D6DofConstraint::setLinearUpperLimit(const Vec3& linearUpper)
{
    if (physics3d_detail::refusedNotFinite("Physics3D6DofConstraint::setLinearUpperLimit", linearUpper)) {
        return;
    }
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->setLinearUpperLimit(toBt(linearUpper));
    }
}

Vec3 Physics3D6DofConstraint::getLinearUpperLimit() const
{
    btVector3 limit(0, 0, 0);
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->getLinearUpperLimit(limit);
    }
    return convertbtVector3ToVec3(limit);
}

void Physics3D6DofConstraint::setAngularLowerLimit(const Vec3& angularLower)
{
    if (physics3d_detail::refusedNotFinite("Physics3D6DofConstraint::setAngularLowerLimit", angularLower)) {
        return;
    }
    // The physics constraint normalises each angle into [-pi, pi].
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        // A limit of 4 is stored as about -2.28, and getAngularLowerLimit returns that number, not
        // the one passed in.
        dof->setAngularLowerLimit(toBt(angularLower));
    }
}

Vec3 Physics3D6DofConstraint::getAngularLowerLimit() const
{
    btVector3 limit(0, 0, 0);
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->getAngularLowerLimit(limit);
    }
    return convertbtVector3ToVec3(limit);
}

// Normalised like the lower limit, so a full turn cannot be written as 0 to 2 pi: the upper value
// comes out at about 0 and locks the axis. To free an axis, give it a lower limit above the upper
// one.
void Physics3D6DofConstraint::setAngularUpperLimit(const Vec3& angularUpper)
{
    if (physics3d_detail::refusedNotFinite("Physics3D6DofConstraint::setAngularUpperLimit", angularUpper)) {
        return;
    }
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->setAngularUpperLimit(toBt(angularUpper));
    }
}

Vec3 Physics3D6DofConstraint::getAngularUpperLimit() const
{
    btVector3 limit(0, 0, 0);
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->getAngularUpperLimit(limit);
    }
    return convertbtVector3ToVec3(limit);
}

// Indexes 0 to 2 are the linear x, y and z axes and 3 to 5 the angular ones, so 4 asks about
// turning about y. An axis counts as limited when its upper limit is not below its lower one,
// which includes a locked axis; an index outside 0 to 5 gives false.
bool Physics3D6DofConstraint::isLimited(int limitIndex) const
{
    // The physics constraint indexes its limit arrays unchecked.
    auto* dof = typed<btGeneric6DofConstraint>();
    return dof && limitIndex >= 0 && limitIndex < 6 && dof->isLimited(limitIndex);
}

void Physics3D6DofConstraint::setUseFrameOffset(bool frameOffsetOnOff)
{
    if (auto* dof = typed<btGeneric6DofConstraint>()) {
        dof->setUseFrameOffset(frameOffsetOnOff);
    }
}

bool Physics3D6DofConstraint::getUseFrameOffset() const
{
    auto* dof = typed<btGeneric6DofConstraint>();
    return dof && dof->getUseFrameOffset();
}

} // namespace fw

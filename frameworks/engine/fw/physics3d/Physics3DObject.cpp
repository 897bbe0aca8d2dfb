/*
 * Wraps Bullet's rigid bodies and ghost objects as reference-counted engine objects. An object's
 * init builds the Bullet object from a shape and a transform and retains the shape, because Bullet
 * keeps only a raw pointer to it. Setters pass their arguments through a finite check before
 * anything reaches Bullet, and getters answer zero or identity while no Bullet object exists. A
 * rigid body also holds one reference to each constraint in its list, and its destructor takes
 * these out of the world before deleting the body they act on. Each object registers with its
 * world as a referrer and leaves again when it changes world or dies.
 */
#include "physics3d/Physics3DObject.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "math/BulletConversion.h"
#include "physics3d/Physics3DConstraint.h"
#include "physics3d/Physics3DFinite.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"

namespace fw {

// ---------------------------------------------------------------- object

Physics3DObject::~Physics3DObject()
{
    // Runs after the derived destructors, so those can still use _physicsWorld; this then takes
    // the object off the world's referrers before its memory goes.
    setPhysicsWorld(nullptr);
}

// Leaves the old world before joining the new one. Setting the same world again returns early, so
// the object is not registered twice. The world is not retained here.
void Physics3DObject::setPhysicsWorld(Physics3DWorld* world)
{
    if (world == _physicsWorld) {
        return;
    }
    if (_physicsWorld) {
        _physicsWorld->removeReferrer(this);
    }
    _physicsWorld = world;
    if (_physicsWorld) {
        _physicsWorld->addReferrer(this);
    }
}

// ---------------------------------------------------------------- rigid body

Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDescriptor* info)
{
    return createInitialized<Physics3DRigidBody>([&](Physics3DRigidBody* object) { return object->init(info); });
}

Physics3DRigidBody::Physics3DRigidBody() = default;

// Tears down in order of dependence: constraints first, then the Bullet body, and the shape last,
// since the body points to it until deleted.
Physics3DRigidBody::~Physics3DRigidBody()
{
    if (_physicsWorld) {
        // Each removal also takes the constraint out of this list.
        const std::vector<Physics3DConstraint*> constraints = _constraintList;
        for (Physics3DConstraint* constraint : constraints) {
            _physicsWorld->removePhysics3DConstraint(constraint);
        }
    }
    // Drops the references that remain, which is the whole list when the body is in no world.
    for (Physics3DConstraint* constraint : _constraintList) {
        constraint->release();
    }
    _constraintList.clear();
    if (_btRigidBody) {
        // Bullet does not own the motion state, and the pointer to it must be read while the body
        // still exists.
        delete _btRigidBody->getMotionState();
        delete _btRigidBody;
    }
    FW_SAFE_RELEASE(_physics3DShape);
}

// Fails on a second call, on a missing descriptor or shape, and on non-finite numbers. All checks
// come before the first allocation, so a refused call leaves the object unchanged.
bool Physics3DRigidBody::init(Physics3DRigidBodyDescriptor* info)
{
    if (_btRigidBody || !info || !info->shape || !info->shape->getbtShape()) {
        return false;
    }
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::init", info->mass, info->localInertia,
                                           info->originalTransform)) {
        return false;
    }
    btCollisionShape* shape = info->shape->getbtShape();
    btVector3 localInertia = convertVec3TobtVector3(info->localInertia);
    // With a mass, the shape computes the inertia and overwrites the descriptor's value: mass 2
    // with inertia (1, 1, 1) ends up with the shape's own figures. Mass 0 makes a static body in
    // Bullet, and the descriptor's inertia is passed on as it is.
    if (info->mass != 0.0f) {
        shape->calculateLocalInertia(info->mass, localInertia);
    }
    // Bullet takes the body's starting transform from the motion state, so the descriptor's
    // transform needs no separate call.
    auto* motionState = new btDefaultMotionState(convertMat4TobtTransform(info->originalTransform));
    btRigidBody::btRigidBodyConstructionInfo construction(info->mass, motionState, shape, localInertia);
    _btRigidBody = new btRigidBody(construction);
    _type = ObjectType::RIGID_BODY;
    _physics3DShape = info->shape;
    // Balanced by the release in the destructor.
    _physics3DShape->retain();
    if (info->disableSleep) {
        _btRigidBody->setActivationState(DISABLE_DEACTIVATION);
    }
    return true;
}

// Reads the body's simulated transform, not the motion state's, which Bullet may interpolate
// between fixed steps.
Mat4 Physics3DRigidBody::getWorldTransform() const
{
    return _btRigidBody ? convertbtTransformToMat4(_btRigidBody->getWorldTransform()) : Mat4::IDENTITY;
}

// False only asks for sleep: the body is marked as wanting deactivation, and a later simulation
// step decides together with the bodies it touches.
void Physics3DRigidBody::setActive(bool active)
{
    if (_btRigidBody) {
        _btRigidBody->setActivationState(active ? ACTIVE_TAG : WANTS_DEACTIVATION);
    }
}

// Changes only the kinematic bit and keeps the other collision flags: flags 1 become 3 when it is
// switched on and 1 again when it is switched off.
void Physics3DRigidBody::setKinematic(bool kinematic)
{
    if (!_btRigidBody) {
        return;
    }
    const int flags = _btRigidBody->getCollisionFlags();
    if (kinematic) {
        _btRigidBody->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet stops reading the motion state of a sleeping kinematic body, so one that may
        // sleep would miss later moves.
        _btRigidBody->setActivationState(DISABLE_DEACTIVATION);
    } else {
        _btRigidBody->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        _btRigidBody->setActivationState(ACTIVE_TAG);
    }
}

bool Physics3DRigidBody::isKinematic() const
{
    return _btRigidBody && _btRigidBody->isKinematicObject();
}

// The plain forwards: nothing without a physics body, zero answers.
#define FW_BODY_DO(expr)                                                                                               \
    do {                                                                                                               \
        if (_btRigidBody) {                                                                                            \
            expr;                                                                                                      \
        }                                                                                                              \
    } while (0)

// relPos is the offset from the centre of mass along world axes, so an off-centre force also adds
// torque: force (0, 10, 0) at (1, 0, 0) adds torque (0, 0, 10). Bullet gathers forces until the
// step uses them and does not wake a sleeping body for them; setActive(true) does that. The finite
// check comes before the body check, so bad numbers are refused even without a body.
void Physics3DRigidBody::applyForce(const Vec3& force, const Vec3& relPos)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::applyForce", force, relPos)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->applyForce(convertVec3TobtVector3(force), convertVec3TobtVector3(relPos)));
}

void Physics3DRigidBody::applyCentralForce(const Vec3& force)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::applyCentralForce", force)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->applyCentralForce(convertVec3TobtVector3(force)));
}

void Physics3DRigidBody::applyTorque(const Vec3& torque)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::applyTorque", torque)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->applyTorque(convertVec3TobtVector3(torque)));
}

// Unlike a force, an impulse changes the velocities at once and does not depend on the step
// length. A body with inverse mass 0 ignores it.
void Physics3DRigidBody::applyImpulse(const Vec3& impulse, const Vec3& relPos)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::applyImpulse", impulse, relPos)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->applyImpulse(convertVec3TobtVector3(impulse), convertVec3TobtVector3(relPos)));
}

// Adds impulse times inverse mass to the linear velocity: (4, 0, 0) on a body of mass 2 adds 2
// along x, if the linear factor is 1.
void Physics3DRigidBody::applyCentralImpulse(const Vec3& impulse)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::applyCentralImpulse", impulse)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->applyCentralImpulse(convertVec3TobtVector3(impulse)));
}

// Changes the angular velocity at once, scaled by the inverse inertia and the angular factor.
void Physics3DRigidBody::applyTorqueImpulse(const Vec3& torque)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::applyTorqueImpulse", torque)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->applyTorqueImpulse(convertVec3TobtVector3(torque)));
}

// Scales each velocity by (1 - damping) to the power timeStep: damping 0.5 over one second halves
// it. Bullet also does this itself in each step, so a call here comes on top.
void Physics3DRigidBody::applyDamping(float timeStep)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::applyDamping", timeStep)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->applyDamping(timeStep));
}

// The sum gathered since Bullet last cleared it. A dynamics world clears forces at the end of a
// step, so read this before stepping.
Vec3 Physics3DRigidBody::getTotalForce() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getTotalForce()) : Vec3::ZERO;
}

Vec3 Physics3DRigidBody::getTotalTorque() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getTotalTorque()) : Vec3::ZERO;
}

// Replaces the velocity instead of adding to it, and does not wake a sleeping body.
void Physics3DRigidBody::setLinearVelocity(const Vec3& linVel)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setLinearVelocity", linVel)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setLinearVelocity(convertVec3TobtVector3(linVel)));
}

Vec3 Physics3DRigidBody::getLinearVelocity() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getLinearVelocity()) : Vec3::ZERO;
}

void Physics3DRigidBody::setAngularVelocity(const Vec3& angVel)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setAngularVelocity", angVel)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setAngularVelocity(convertVec3TobtVector3(angVel)));
}

Vec3 Physics3DRigidBody::getAngularVelocity() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getAngularVelocity()) : Vec3::ZERO;
}

// Scales the response to forces and impulses per world axis: (1, 0, 1) keeps them from moving the
// body along y.
void Physics3DRigidBody::setLinearFactor(const Vec3& linearFactor)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setLinearFactor", linearFactor)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setLinearFactor(convertVec3TobtVector3(linearFactor)));
}

Vec3 Physics3DRigidBody::getLinearFactor() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getLinearFactor()) : Vec3::ZERO;
}

void Physics3DRigidBody::setAngularFactor(const Vec3& angFac)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setAngularFactor", angFac)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setAngularFactor(convertVec3TobtVector3(angFac)));
}

// Uses the same factor on all three axes; 0 stops torques from turning the body.
void Physics3DRigidBody::setAngularFactor(float angFac)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setAngularFactor", angFac)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setAngularFactor(angFac));
}

Vec3 Physics3DRigidBody::getAngularFactor() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getAngularFactor()) : Vec3::ZERO;
}

// Bullet clamps both values to 0 to 1, so the getters may return something else than was passed:
// 1.5 reads back as 1.
void Physics3DRigidBody::setDamping(float linDamping, float angDamping)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setDamping", linDamping, angDamping)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setDamping(linDamping, angDamping));
}

float Physics3DRigidBody::getLinearDamping() const
{
    return _btRigidBody ? _btRigidBody->getLinearDamping() : 0.0f;
}

float Physics3DRigidBody::getAngularDamping() const
{
    return _btRigidBody ? _btRigidBody->getAngularDamping() : 0.0f;
}

// The inertia is taken as given, not computed from the shape as in init. Mass 0 turns the body
// static, and an inertia component of 0 becomes an inverse of 0, which blocks rotation about that
// axis.
void Physics3DRigidBody::setMassProps(float mass, const Vec3& inertia)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setMassProps", mass, inertia)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setMassProps(mass, convertVec3TobtVector3(inertia)));
}

// 0.25 for a mass of 4. The answer 0 can mean a static body or no Bullet body at all.
float Physics3DRigidBody::getInvMass() const
{
    return _btRigidBody ? _btRigidBody->getInvMass() : 0.0f;
}

// Takes inverses per local axis, so an inertia of 2 is passed as 0.5. A later setMassProps
// overwrites it.
void Physics3DRigidBody::setInvInertiaDiagLocal(const Vec3& diagInvInertia)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setInvInertiaDiagLocal", diagInvInertia)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setInvInertiaDiagLocal(convertVec3TobtVector3(diagInvInertia)));
}

Vec3 Physics3DRigidBody::getInvInertiaDiagLocal() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getInvInertiaDiagLocal()) : Vec3::ZERO;
}

// An acceleration, independent of mass. A Bullet dynamics world gives a dynamic body its own
// gravity when the body is added, so a special value has to be set after that.
void Physics3DRigidBody::setGravity(const Vec3& acceleration)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setGravity", acceleration)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setGravity(convertVec3TobtVector3(acceleration)));
}

Vec3 Physics3DRigidBody::getGravity() const
{
    return _btRigidBody ? convertbtVector3ToVec3(_btRigidBody->getGravity()) : Vec3::ZERO;
}

// Moves the body at once without sweeping through the space between. The motion state is not
// written here.
void Physics3DRigidBody::setCenterOfMassTransform(const Mat4& xform)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setCenterOfMassTransform", xform)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setCenterOfMassTransform(convertMat4TobtTransform(xform)));
}

// Bullet keeps one transform for both, so this equals getWorldTransform.
Mat4 Physics3DRigidBody::getCenterOfMassTransform() const
{
    return _btRigidBody ? convertbtTransformToMat4(_btRigidBody->getCenterOfMassTransform()) : Mat4::IDENTITY;
}

// By default Bullet multiplies the values of the two touching objects: 0.5 against 0.5 bounces
// with 0.25, and a partner at 0 cancels the bounce.
void Physics3DRigidBody::setRestitution(float rest)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setRestitution", rest)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setRestitution(rest));
}

float Physics3DRigidBody::getRestitution() const
{
    return _btRigidBody ? _btRigidBody->getRestitution() : 0.0f;
}

// Also multiplied with the partner's value by default, so a partner with friction 0 makes the
// contact slide freely.
void Physics3DRigidBody::setFriction(float frict)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setFriction", frict)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setFriction(frict));
}

float Physics3DRigidBody::getFriction() const
{
    return _btRigidBody ? _btRigidBody->getFriction() : 0.0f;
}

// Resists rolling, which plain friction does not; it lets round shapes come to rest on a flat
// surface.
void Physics3DRigidBody::setRollingFriction(float frict)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setRollingFriction", frict)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setRollingFriction(frict));
}

float Physics3DRigidBody::getRollingFriction() const
{
    return _btRigidBody ? _btRigidBody->getRollingFriction() : 0.0f;
}

// The part of a step's motion done before a continuous collision hit. Bullet resets it while it
// integrates active bodies, so a value set here lasts at most until then.
void Physics3DRigidBody::setHitFraction(float hitFraction)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setHitFraction", hitFraction)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setHitFraction(hitFraction));
}

float Physics3DRigidBody::getHitFraction() const
{
    return _btRigidBody ? _btRigidBody->getHitFraction() : 0.0f;
}

// Continuous collision starts when the motion in one step exceeds this distance: with 0.5, a move
// of 0.6 is swept and one of 0.4 is not. Zero switches it off.
void Physics3DRigidBody::setCcdMotionThreshold(float ccdMotionThreshold)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setCcdMotionThreshold", ccdMotionThreshold)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setCcdMotionThreshold(ccdMotionThreshold));
}

float Physics3DRigidBody::getCcdMotionThreshold() const
{
    return _btRigidBody ? _btRigidBody->getCcdMotionThreshold() : 0.0f;
}

// Radius of the sphere swept along the motion in place of the real shape. It matters only with a
// motion threshold above zero.
void Physics3DRigidBody::setCcdSweptSphereRadius(float radius)
{
    if (physics3d_detail::refusedNotFinite("Physics3DRigidBody::setCcdSweptSphereRadius", radius)) {
        return;
    }
    FW_BODY_DO(_btRigidBody->setCcdSweptSphereRadius(radius));
}

float Physics3DRigidBody::getCcdSweptSphereRadius() const
{
    return _btRigidBody ? _btRigidBody->getCcdSweptSphereRadius() : 0.0f;
}

#undef FW_BODY_DO

// Ignores null and constraints already listed, so the body holds exactly one reference for each
// entry.
void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint)
{
    if (!constraint || std::find(_constraintList.begin(), _constraintList.end(), constraint) != _constraintList.end()) {
        return;
    }
    constraint->retain();
    _constraintList.push_back(constraint);
}

// A constraint that is not listed, null included, returns before the release, so only a reference
// taken by addConstraint is given back.
void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint)
{
    const auto it = std::find(_constraintList.begin(), _constraintList.end(), constraint);
    if (it == _constraintList.end()) {
        return;
    }
    // Erased before the release, which may destroy the constraint, so the list does not hold a
    // dead pointer.
    _constraintList.erase(it);
    constraint->release();
}

// Later entries move down by one: after removing index 0, the former index 1 is at 0. To remove
// all by index, go from the end or keep removing 0.
void Physics3DRigidBody::removeConstraint(unsigned int idx)
{
    if (idx < _constraintList.size()) {
        removeConstraint(_constraintList[idx]);
    }
}

// Null when out of range. The pointer is not retained for the caller.
Physics3DConstraint* Physics3DRigidBody::getConstraint(unsigned int idx) const
{
    return idx < _constraintList.size() ? _constraintList[idx] : nullptr;
}

// ---------------------------------------------------------------- collider

Physics3DCollider* Physics3DCollider::create(Physics3DShape* shape, const Mat4& transform)
{
    // Checked before allocating, so the refusal is reported under create's name; init repeats the
    // check for direct callers.
    if (physics3d_detail::refusedNotFinite("Physics3DCollider::create", transform)) {
        return nullptr;
    }
    return initAutoreleased(new (std::nothrow) Physics3DCollider(),
                            [&](Physics3DCollider* object) { return object->init(shape, transform); });
}

bool Physics3DCollider::init(Physics3DShape* shape, const Mat4& transform)
{
    if (physics3d_detail::refusedNotFinite("Physics3DCollider::init", transform)) {
        return false;
    }
    if (!shape || !shape->getbtShape()) {
        return false;
    }
    _btGhostObject = new btGhostObject();
    // The ghost object stores only the raw shape pointer, so the reference taken below must last
    // as long as the ghost object does.
    _btGhostObject->setCollisionShape(shape->getbtShape());
    _btGhostObject->setWorldTransform(convertMat4TobtTransform(transform));
    // Detects overlaps; pushes nothing.
    _btGhostObject->setCollisionFlags(_btGhostObject->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    _physics3DShape = shape;
    _physics3DShape->retain();
    _type = ObjectType::COLLIDER;
    return true;
}

// The ghost object goes first, because it points to the shape until then.
Physics3DCollider::~Physics3DCollider()
{
    delete _btGhostObject;
    FW_SAFE_RELEASE(_physics3DShape);
}

Mat4 Physics3DCollider::getWorldTransform() const
{
    return _btGhostObject ? convertbtTransformToMat4(_btGhostObject->getWorldTransform()) : Mat4::IDENTITY;
}

// A refused matrix leaves the collider where it was.
void Physics3DCollider::setWorldTransform(const Mat4& transform)
{
    if (physics3d_detail::refusedNotFinite("Physics3DCollider::setWorldTransform", transform)) {
        return;
    }
    if (_btGhostObject) {
        // Also moves its update revision on, so the broadphase sees the move.
        _btGhostObject->setWorldTransform(convertMat4TobtTransform(transform));
    }
}

// Bullet's ghost object lists objects whose bounding boxes overlap its own, so the count can
// include ones whose actual shapes do not touch.
int Physics3DCollider::getOverlappingCount() const
{
    return _btGhostObject ? _btGhostObject->getNumOverlappingObjects() : 0;
}

} // namespace fw

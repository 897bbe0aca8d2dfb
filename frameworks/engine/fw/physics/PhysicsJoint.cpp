/*
 * Ties pairs of physics bodies together with Chipmunk constraints, one kind of joint per class. A
 * construct() function checks its numbers, then make() allocates the joint and lists it with both
 * bodies, while the settings wait in fields. Once the joint has a world, initJoint() has the
 * kind's createConstraints() build the constraints from those fields and adds them to the world's
 * space. From then on the accessors read the constraint, and setters write both the field and the
 * constraint. The joint owns its constraints and frees them when it is deleted.
 */
#include "physics/PhysicsJoint.h"

#include <chipmunk/chipmunk.h>

#include <new>

#include "2d/Node.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsHelper.h"
#include "physics/PhysicsWorld.h"

namespace fw {

// There is one slot for joints of every kind: a new observer replaces the last one, and null turns
// the notice off.
void PhysicsJoint::setDeleteObserver(DeleteObserver observer)
{
    physics_detail::DeleteObserverSlot<PhysicsJoint>::observer = observer;
}

// By the time this runs the derived part of the joint is already destroyed, so the observer may
// use only what belongs to PhysicsJoint itself. It is told first, while the world and the bodies
// are still linked.
PhysicsJoint::~PhysicsJoint()
{
    physics_detail::DeleteObserverSlot<PhysicsJoint>::notify(this);
    // Lifts a collision ban such as the one PhysicsJointFixed sets, while the joint still knows
    // its world and bodies.
    setCollisionEnable(true);
    // Deleted by its owner while still known: nothing may keep pointing here.
    if (_world) {
        _world->forgetJoint(this);
    }
    // Undoes init(): the bodies hold plain pointers to this joint, which would dangle after the
    // delete.
    for (PhysicsBody* body : {_bodyA, _bodyB}) {
        if (body) {
            body->removeJoint(this);
        }
    }
    // Freeing a constraint does not take it out of its space, so this must stay the last step,
    // after the world has been told to forget the joint.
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
    // A body given for both ends would be listed once only.
    if (b && b != a) {
        b->_joints.push_back(this);
    }
    return true;
}

// Takes ownership of the constraint, which the destructor frees. Null is turned into false and
// never enters the list, so the loops over the list need no null check. Nothing reaches the space
// here; initJoint() does that.
bool PhysicsJoint::addConstraint(cpConstraint* constraint)
{
    if (!constraint) {
        return false;
    }
    _cpConstraints.push_back(constraint);
    return true;
}

// Needs _world to be set first. It may run again for the same joint: the constraints are built
// once, and only those outside a space are added.
bool PhysicsJoint::initJoint()
{
    if (!_world || !makeConstraints()) {
        return false;
    }
    // A joint that left its world and comes back brings its constraints.
    for (cpConstraint* constraint : _cpConstraints) {
        // Chipmunk aborts when a constraint that is already in a space is added again.
        if (!cpConstraintGetSpace(constraint)) {
            cpSpaceAddConstraint(_world->getSpace(), constraint);
        }
    }
    return true;
}

bool PhysicsJoint::makeConstraints()
{
    // Once the constraints are built, later calls stop here, so coming back to a world does not
    // create a second set.
    if (!_initDirty) {
        return true;
    }
    if (!createConstraints()) {
        return false;
    }
    for (cpConstraint* constraint : _cpConstraints) {
        // Picks up a limit given to setMaxForce() before any constraint existed. The bias below is
        // about 0.85 to the power of 60, so at 60 steps a second each step removes some 15 percent
        // of the remaining error.
        cpConstraintSetMaxForce(constraint, _maxForce);
        // The share of the error left after a second at 60 steps a second.
        cpConstraintSetErrorBias(constraint, 5.822859e-5f);
    }
    _initDirty = false;
    return true;
}

void PhysicsJoint::setEnable(bool enable)
{
    if (enable == _enable) {
        return;
    }
    // Stored before the world is called, so the world already finds the new state if it asks.
    _enable = enable;
    if (enable) {
        // A disabled joint has left its world: it goes back to its bodies'.
        PhysicsWorld* world = _world ? _world : (_bodyA ? _bodyA->getWorld() : nullptr);
        // Only body A is asked for a world. When it has none either, just the flag changes.
        if (world) {
            world->addJoint(this);
        }
    } else if (_world) {
        _world->removeJoint(this, false);
    }
}

// Does nothing for a joint without a world. Unlike setEnable(false), it does not itself change
// _enable, and setEnable(true) returns early while that flag is still true.
void PhysicsJoint::removeFormWorld()
{
    if (_world) {
        _world->removeJoint(this, false);
    }
}

// The value is kept for makeConstraints() and passed to the constraints that exist. Each
// constraint gets the full amount: a limit of 500 on a fixed joint allows 500 to its pivot and
// another 500 to its gear.
void PhysicsJoint::setMaxForce(float force)
{
    if (physics_detail::refusedNotFinite("PhysicsJoint::setMaxForce", force)) {
        return;
    }
    _maxForce = force;
    for (cpConstraint* constraint : _cpConstraints) {
        cpConstraintSetMaxForce(constraint, force);
    }
}

} // namespace fw

// The kinds

namespace fw {

namespace {

using physics_detail::refusedNotFinite;
using physics_detail::toCp;
using physics_detail::toVec2;

cpBody* cpBodyOf(PhysicsBody* body)
{
    return body->getCPBody();
}

// Each anchor is in its own body's coordinates, so both are brought into world coordinates before
// measuring. World positions (0, 0) and (30, 40) give 50.
float anchorDistance(PhysicsBody* a, const Vec2& anchr1, PhysicsBody* b, const Vec2& anchr2)
{
    return a->local2World(anchr1).distance(b->local2World(anchr2));
}

} // namespace

// Shared first half of the construct() functions. They check their numbers before calling it,
// because init() lists the joint with both bodies and a refused call must leave no trace there.
// The kind's own fields are filled in by the caller afterwards, so nothing here may depend on
// them.
template <typename T>
T* PhysicsJoint::make(PhysicsBody* a, PhysicsBody* b)
{
    // A joint ties two bodies; without them there is nothing to make.
    if (!a || !b || a == b) {
        return nullptr;
    }
    // A failed allocation gives null, which construct() hands on to its caller.
    auto* joint = new (std::nothrow) T();
    if (joint) {
        joint->init(a, b);
    }
    return joint;
}

// Accessors that read the constraint once it exists and the construction
// value before; setters store the value for the making and pass it on.
#define FW_JOINT_ACCESSORS(Class, Type, SetType, Name, field, cpGet, cpSet, toType, toCpType)                          \
    Type Class::get##Name() const                                                                                      \
    {                                                                                                                  \
        cpConstraint* c = firstConstraint();                                                                           \
        return c ? toType(cpGet(c)) : field;                                                                           \
    }                                                                                                                  \
    void Class::set##Name(SetType value)                                                                               \
    {                                                                                                                  \
        if (refusedNotFinite(#Class "::set" #Name, value)) {                                                           \
            return;                                                                                                    \
        }                                                                                                              \
        field = value;                                                                                                 \
        if (cpConstraint* c = firstConstraint()) {                                                                     \
            cpSet(c, toCpType(value));                                                                                 \
        }                                                                                                              \
    }

// The conversion is pasted in front of a bracketed value, so a cast written without brackets
// serves like a function name: the motor's rate is read as
// static_cast<float>(cpSimpleMotorGetRate(c)).
#define FW_JOINT_FLOAT(Class, Name, field, cpGet, cpSet)                                                               \
    FW_JOINT_ACCESSORS(Class, float, float, Name, field, cpGet, cpSet, static_cast<float>, static_cast<cpFloat>)
// The setter takes its vector by reference and the getter answers by value, hence the two separate
// type arguments.
#define FW_JOINT_VEC2(Class, Name, field, cpGet, cpSet)                                                                \
    FW_JOINT_ACCESSORS(Class, Vec2, const Vec2&, Name, field, cpGet, cpSet, toVec2, toCp)

// Fixed

PhysicsJointFixed* PhysicsJointFixed::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr)
{
    if (refusedNotFinite("PhysicsJointFixed::construct", anchr)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointFixed>(a, b);
    if (joint) {
        joint->_anchr = anchr;
    }
    return joint;
}

bool PhysicsJointFixed::createConstraints()
{
    // The bodies follow their nodes to the anchor now, so the pin is made
    // where they will be.
    for (PhysicsBody* body : {_bodyA, _bodyB}) {
        if (Node* node = body->getNode()) {
            node->setPosition(_anchr);
            // The pivot is worked out from the simulation body, not from the node. For an
            // unrotated body left at (10, 0), a pivot at (50, 0) would become a local anchor of
            // (40, 0) and keep the body that far away.
            body->syncPositionFromOwner();
        }
    }
    // The pivot holds the two bodies at one point, and the gear, with phase 0 and ratio 1, holds
    // their angles equal. An angle between the bodies is therefore not kept: the joint pulls it to
    // zero.
    if (!addConstraint(cpPivotJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), toCp(_anchr))) ||
        !addConstraint(cpGearJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), 0.0, 1.0))) {
        return false;
    }
    // Both bodies now sit on the same point, where their shapes would usually overlap and push
    // against the pin. It comes last, so a failed creation leaves the collision setting alone.
    setCollisionEnable(false);
    return true;
}

// Pin

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot)
{
    if (refusedNotFinite("PhysicsJointPin::construct", pivot)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointPin>(a, b);
    if (joint) {
        // In this form _anchr1 is a point in world coordinates, and _anchr2 is not used.
        joint->_anchr1 = pivot;
    }
    return joint;
}

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2)
{
    if (refusedNotFinite("PhysicsJointPin::construct", anchr1, anchr2)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointPin>(a, b);
    if (joint) {
        // Tells createConstraints() that the two anchors are local to their bodies, not one shared
        // world point.
        joint->_useSpecificAnchr = true;
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
    }
    return joint;
}

bool PhysicsJointPin::createConstraints()
{
    if (_useSpecificAnchr) {
        return addConstraint(cpPivotJointNew2(cpBodyOf(_bodyA), cpBodyOf(_bodyB), toCp(_anchr1), toCp(_anchr2)));
    }
    // Chipmunk turns the world point into one local anchor for each body, from where the bodies
    // are at this moment. Moving a body between construct() and initJoint() therefore changes
    // where it is pinned.
    return addConstraint(cpPivotJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), toCp(_anchr1)));
}

// Limit

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                                float min, float max)
{
    if (refusedNotFinite("PhysicsJointLimit::construct", anchr1, anchr2, min, max)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointLimit>(a, b);
    if (joint) {
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
        joint->_min = min;
        joint->_max = max;
    }
    return joint;
}

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2)
{
    if (refusedNotFinite("PhysicsJointLimit::construct", anchr1, anchr2)) {
        return nullptr;
    }
    // make() has the same check, but the distance below is measured before make() runs and would
    // dereference the null body.
    if (!a || !b) {
        return nullptr;
    }
    // Works like a rope of the present length: anchors 50 apart may come as close as 0 but not
    // move further than 50 from each other. The length is measured now, not when the constraint is
    // made.
    return construct(a, b, anchr1, anchr2, 0.0f, anchorDistance(a, anchr1, b, anchr2));
}

bool PhysicsJointLimit::createConstraints()
{
    return addConstraint(cpSlideJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), toCp(_anchr1), toCp(_anchr2), _min, _max));
}

FW_JOINT_VEC2(PhysicsJointLimit, Anchr1, _anchr1, cpSlideJointGetAnchorA, cpSlideJointSetAnchorA)
FW_JOINT_VEC2(PhysicsJointLimit, Anchr2, _anchr2, cpSlideJointGetAnchorB, cpSlideJointSetAnchorB)
FW_JOINT_FLOAT(PhysicsJointLimit, Min, _min, cpSlideJointGetMin, cpSlideJointSetMin)
FW_JOINT_FLOAT(PhysicsJointLimit, Max, _max, cpSlideJointGetMax, cpSlideJointSetMax)

// Distance

PhysicsJointDistance* PhysicsJointDistance::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                      const Vec2& anchr2)
{
    if (refusedNotFinite("PhysicsJointDistance::construct", anchr1, anchr2)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointDistance>(a, b);
    if (joint) {
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
    }
    return joint;
}

bool PhysicsJointDistance::createConstraints()
{
    if (!addConstraint(cpPinJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), toCp(_anchr1), toCp(_anchr2)))) {
        return false;
    }
    // A new pin joint takes the present distance between its anchors as its length. With anchors
    // 50 apart it holds 50, unless setDistance(80) came earlier, in which case 80 replaces it.
    if (_distanceSet) {
        cpPinJointSetDist(firstConstraint(), _distance);
    }
    return true;
}

float PhysicsJointDistance::getDistance() const
{
    if (cpConstraint* c = firstConstraint()) {
        return static_cast<float>(cpPinJointGetDist(c));
    }
    // Until the constraint exists and while no distance is set, the answer follows the bodies as
    // they move.
    return _distanceSet ? _distance : anchorDistance(_bodyA, _anchr1, _bodyB, _anchr2);
}

void PhysicsJointDistance::setDistance(float distance)
{
    if (refusedNotFinite("PhysicsJointDistance::setDistance", distance)) {
        return;
    }
    _distance = distance;
    // A separate flag marks the value as chosen, so no finite number has to be reserved to mean
    // unset.
    _distanceSet = true;
    if (cpConstraint* c = firstConstraint()) {
        cpPinJointSetDist(c, distance);
    }
}

// Spring

PhysicsJointSpring* PhysicsJointSpring::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                  const Vec2& anchr2, float stiffness, float damping)
{
    if (refusedNotFinite("PhysicsJointSpring::construct", anchr1, anchr2, stiffness, damping)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointSpring>(a, b);
    if (joint) {
        joint->_anchr1 = anchr1;
        joint->_anchr2 = anchr2;
        joint->_stiffness = stiffness;
        joint->_damping = damping;
    }
    return joint;
}

bool PhysicsJointSpring::createConstraints()
{
    // An unset rest length becomes the present distance, so the spring starts relaxed. With a rest
    // length of 50 and a stiffness of 10, anchors pulled to 70 are drawn together with a force of
    // 200, damping aside.
    const float rest = _restLengthSet ? _restLength : anchorDistance(_bodyA, _anchr1, _bodyB, _anchr2);
    return addConstraint(cpDampedSpringNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), toCp(_anchr1), toCp(_anchr2), rest,
                                           _stiffness, _damping));
}

FW_JOINT_VEC2(PhysicsJointSpring, Anchr1, _anchr1, cpDampedSpringGetAnchorA, cpDampedSpringSetAnchorA)
FW_JOINT_VEC2(PhysicsJointSpring, Anchr2, _anchr2, cpDampedSpringGetAnchorB, cpDampedSpringSetAnchorB)
FW_JOINT_FLOAT(PhysicsJointSpring, Stiffness, _stiffness, cpDampedSpringGetStiffness, cpDampedSpringSetStiffness)
FW_JOINT_FLOAT(PhysicsJointSpring, Damping, _damping, cpDampedSpringGetDamping, cpDampedSpringSetDamping)

float PhysicsJointSpring::getRestLength() const
{
    if (cpConstraint* c = firstConstraint()) {
        return static_cast<float>(cpDampedSpringGetRestLength(c));
    }
    // Makes the same choice as createConstraints(), so the value read here is the one the spring
    // will get if the bodies stay where they are.
    return _restLengthSet ? _restLength : anchorDistance(_bodyA, _anchr1, _bodyB, _anchr2);
}

void PhysicsJointSpring::setRestLength(float restLength)
{
    if (refusedNotFinite("PhysicsJointSpring::setRestLength", restLength)) {
        return;
    }
    // Field and flag are set even when the constraint is not there yet, which is how the value
    // reaches createConstraints().
    _restLength = restLength;
    _restLengthSet = true;
    if (cpConstraint* c = firstConstraint()) {
        cpDampedSpringSetRestLength(c, restLength);
    }
}

// Groove

PhysicsJointGroove* PhysicsJointGroove::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                                  const Vec2& grooveB, const Vec2& anchr2)
{
    if (refusedNotFinite("PhysicsJointGroove::construct", grooveA, grooveB, anchr2)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointGroove>(a, b);
    if (joint) {
        joint->_grooveA = grooveA;
        joint->_grooveB = grooveB;
        joint->_anchr2 = anchr2;
    }
    return joint;
}

bool PhysicsJointGroove::createConstraints()
{
    // The groove's two ends are in body A's coordinates and the anchor is in body B's: the anchor
    // slides along a segment that moves with A.
    return addConstraint(
        cpGrooveJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), toCp(_grooveA), toCp(_grooveB), toCp(_anchr2)));
}

FW_JOINT_VEC2(PhysicsJointGroove, GrooveA, _grooveA, cpGrooveJointGetGrooveA, cpGrooveJointSetGrooveA)
FW_JOINT_VEC2(PhysicsJointGroove, GrooveB, _grooveB, cpGrooveJointGetGrooveB, cpGrooveJointSetGrooveB)
FW_JOINT_VEC2(PhysicsJointGroove, Anchr2, _anchr2, cpGrooveJointGetAnchorB, cpGrooveJointSetAnchorB)

// Rotary spring

PhysicsJointRotarySpring* PhysicsJointRotarySpring::construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                              float damping)
{
    if (refusedNotFinite("PhysicsJointRotarySpring::construct", stiffness, damping)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointRotarySpring>(a, b);
    if (joint) {
        joint->_stiffness = stiffness;
        joint->_damping = damping;
    }
    return joint;
}

namespace {

// The bodies' relative angle as the simulation counts it (radians).
float relativeAngle(PhysicsBody* a, PhysicsBody* b)
{
    // Body B's angle less body A's, with full turns counted: 7.5 and 1.0 give 6.5, which is not
    // wrapped to less than a turn. The difference is taken in the library's number type and
    // narrowed afterwards, which keeps more precision for large angles.
    return static_cast<float>(cpBodyGetAngle(b->getCPBody()) - cpBodyGetAngle(a->getCPBody()));
}

} // namespace

bool PhysicsJointRotarySpring::createConstraints()
{
    const float rest = _restAngleSet ? _restAngle : relativeAngle(_bodyA, _bodyB);
    return addConstraint(cpDampedRotarySpringNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), rest, _stiffness, _damping));
}

float PhysicsJointRotarySpring::getRestAngle() const
{
    if (cpConstraint* c = firstConstraint()) {
        return static_cast<float>(cpDampedRotarySpringGetRestAngle(c));
    }
    return _restAngleSet ? _restAngle : relativeAngle(_bodyA, _bodyB);
}

void PhysicsJointRotarySpring::setRestAngle(float restAngle)
{
    if (refusedNotFinite("PhysicsJointRotarySpring::setRestAngle", restAngle)) {
        return;
    }
    // In radians, like relativeAngle().
    _restAngle = restAngle;
    _restAngleSet = true;
    if (cpConstraint* c = firstConstraint()) {
        cpDampedRotarySpringSetRestAngle(c, restAngle);
    }
}

FW_JOINT_FLOAT(PhysicsJointRotarySpring, Stiffness, _stiffness, cpDampedRotarySpringGetStiffness,
               cpDampedRotarySpringSetStiffness)
FW_JOINT_FLOAT(PhysicsJointRotarySpring, Damping, _damping, cpDampedRotarySpringGetDamping,
               cpDampedRotarySpringSetDamping)

// Rotary limit

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b, float min, float max)
{
    if (refusedNotFinite("PhysicsJointRotaryLimit::construct", min, max)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointRotaryLimit>(a, b);
    if (joint) {
        joint->_min = min;
        joint->_max = max;
    }
    return joint;
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b)
{
    // With both limits 0 body B has to keep exactly body A's angle; if it is 0.5 ahead, the joint
    // turns the two back together.
    return construct(a, b, 0.0f, 0.0f);
}

bool PhysicsJointRotaryLimit::createConstraints()
{
    // The limits are in radians and apply to B's angle less A's, full turns included: -0.5 to 0.5
    // lets B swing half a radian to either side of A.
    return addConstraint(cpRotaryLimitJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), _min, _max));
}

FW_JOINT_FLOAT(PhysicsJointRotaryLimit, Min, _min, cpRotaryLimitJointGetMin, cpRotaryLimitJointSetMin)
FW_JOINT_FLOAT(PhysicsJointRotaryLimit, Max, _max, cpRotaryLimitJointGetMax, cpRotaryLimitJointSetMax)

// Ratchet

PhysicsJointRatchet* PhysicsJointRatchet::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet)
{
    if (refusedNotFinite("PhysicsJointRatchet::construct", phase, ratchet)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointRatchet>(a, b);
    if (joint) {
        joint->_phase = phase;
        joint->_ratchet = ratchet;
    }
    return joint;
}

bool PhysicsJointRatchet::createConstraints()
{
    // The ratchet value is the angle between two clicks and the phase shifts them all: 0.5 with
    // phase 0 puts clicks at 0, 0.5, 1.0 and so on.
    if (!addConstraint(cpRatchetJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), _phase, _ratchet))) {
        return false;
    }
    // A new ratchet starts from the bodies' present relative angle; one chosen through setAngle()
    // replaces it and so must be applied after the creation.
    if (_angleSet) {
        cpRatchetJointSetAngle(firstConstraint(), _angle);
    }
    return true;
}

float PhysicsJointRatchet::getAngle() const
{
    if (cpConstraint* c = firstConstraint()) {
        // The simulation moves this angle on as the bodies turn past clicks, so the constraint has
        // the current value and _angle only the last one set.
        return static_cast<float>(cpRatchetJointGetAngle(c));
    }
    return _angleSet ? _angle : relativeAngle(_bodyA, _bodyB);
}

void PhysicsJointRatchet::setAngle(float angle)
{
    if (refusedNotFinite("PhysicsJointRatchet::setAngle", angle)) {
        return;
    }
    _angle = angle;
    _angleSet = true;
    if (cpConstraint* c = firstConstraint()) {
        cpRatchetJointSetAngle(c, angle);
    }
}

FW_JOINT_FLOAT(PhysicsJointRatchet, Phase, _phase, cpRatchetJointGetPhase, cpRatchetJointSetPhase)
FW_JOINT_FLOAT(PhysicsJointRatchet, Ratchet, _ratchet, cpRatchetJointGetRatchet, cpRatchetJointSetRatchet)

// Gear

PhysicsJointGear* PhysicsJointGear::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio)
{
    if (refusedNotFinite("PhysicsJointGear::construct", phase, ratio)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointGear>(a, b);
    if (joint) {
        joint->_phase = phase;
        joint->_ratio = ratio;
    }
    return joint;
}

bool PhysicsJointGear::createConstraints()
{
    // Holds B's angle times the ratio, less A's angle, at the phase. With ratio 2 and phase 0, A
    // turns 2 radians for each radian of B.
    return addConstraint(cpGearJointNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), _phase, _ratio));
}

FW_JOINT_FLOAT(PhysicsJointGear, Phase, _phase, cpGearJointGetPhase, cpGearJointSetPhase)
FW_JOINT_FLOAT(PhysicsJointGear, Ratio, _ratio, cpGearJointGetRatio, cpGearJointSetRatio)

// Motor

PhysicsJointMotor* PhysicsJointMotor::construct(PhysicsBody* a, PhysicsBody* b, float rate)
{
    if (refusedNotFinite("PhysicsJointMotor::construct", rate)) {
        return nullptr;
    }
    auto* joint = make<PhysicsJointMotor>(a, b);
    if (joint) {
        joint->_rate = rate;
    }
    return joint;
}

bool PhysicsJointMotor::createConstraints()
{
    // The rate is in radians a second and is the spin of A less the spin of B: at rate 2 with B
    // held still, A is driven to 2. The limit from setMaxForce() caps the torque used to get
    // there.
    return addConstraint(cpSimpleMotorNew(cpBodyOf(_bodyA), cpBodyOf(_bodyB), _rate));
}

FW_JOINT_FLOAT(PhysicsJointMotor, Rate, _rate, cpSimpleMotorGetRate, cpSimpleMotorSetRate)

#undef FW_JOINT_VEC2
#undef FW_JOINT_FLOAT
#undef FW_JOINT_ACCESSORS

} // namespace fw

/*
 * Binds a Chipmunk body to a node and keeps the two in step. A factory fills in mass and moment,
 * init makes the simulation body that nearly everything else here relies on, and shapes then add
 * their area, mass and moment to running sums. Setters store the wanted value in a field and pass
 * it on when the simulation body can take it; applyBodyType later copies over what had to wait. In
 * each step beforeSimulation writes the node's transform in, updateVelocity runs inside the
 * library, and afterSimulation writes the result back. The recorded scale, rotation and position
 * tell both ends what has changed since.
 */
#include "physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/fwCreate.h"
#include "physics/PhysicsHelper.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsWorld.h"

namespace fw {

using physics_detail::refusedNotFinite;
using physics_detail::refusedNotPositive;
using physics_detail::toCp;
using physics_detail::toVec2;

const PhysicsMaterial PhysicsBody::DEFAULT_MATERIAL(0.1f, 0.5f, 0.5f);

namespace {

constexpr double kPi = 3.14159265358979323846;

// The velocity step of every body: forces as the library applies them, then
// the engine's own gravity switch and speed limits.
void updateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt)
{
    // Zero gravity is passed so that the library applies just damping and forces; the real gravity
    // is added below if the body wants it.
    cpBodyUpdateVelocity(body, cpvzero, damping, dt);
    // A kinematic body keeps the velocity it was given, without limits.
    if (cpBodyGetType(body) == CP_BODY_TYPE_KINEMATIC) {
        return;
    }
    auto* owner = static_cast<PhysicsBody*>(cpBodyGetUserData(body));
    cpVect v = cpBodyGetVelocity(body);
    // The library's step already damped the velocity once; gravity is ours.
    if (owner->isGravityEnabled()) {
        v = cpvadd(v, cpvmult(gravity, dt));
    }
    const cpFloat limit = owner->getVelocityLimit();
    cpBodySetVelocity(body, cpvclamp(v, limit));
    const cpFloat angularLimit = owner->getAngularVelocityLimit();
    // With a limit of 2, a spin of -5 becomes -2.
    cpBodySetAngularVelocity(body, cpfclamp(cpBodyGetAngularVelocity(body), -angularLimit, angularLimit));
    cpBodySetForce(body, cpvzero);
    cpBodySetTorque(body, 0.0);
}

} // namespace

PhysicsBody::PhysicsBody()
{
    setName(COMPONENT_NAME);
}

PhysicsBody::~PhysicsBody()
{
    // Walks a copy, so that a change to _joints during a deletion cannot disturb the loop.
    for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(_joints)) {
        // The body at the other end must drop the joint before it is deleted, or its list would
        // keep a dangling pointer.
        PhysicsBody* other = joint->getBodyA() == this ? joint->getBodyB() : joint->getBodyA();
        if (other && other != this) {
            other->removeJoint(joint);
        }
        delete joint;
    }
    _joints.clear();
    // Shapes outlive the body only through other references: hand them the
    // shared static body before ours goes.
    for (PhysicsShape* shape : _shapes) {
        // Cleared first, so that setBody(nullptr) starts from a shape that no longer names this
        // dying body.
        shape->_body = nullptr;
        shape->setBody(nullptr);
    }
    if (_cpBody) {
        cpBodyFree(_cpBody);
    }
}

PhysicsBody* PhysicsBody::create()
{
    return initAutoreleased(new (std::nothrow) PhysicsBody(), &PhysicsBody::init);
}

PhysicsBody* PhysicsBody::create(float mass)
{
    return initAutoreleased(new (std::nothrow) PhysicsBody(), [&](PhysicsBody* body) {
        // Must be set before init, which reads the fields to make the simulation body. With
        // _massDefault off, shapes add to this mass instead of replacing it: create(5) and a shape
        // of mass 2 give 7.
        body->_mass = mass;
        body->_massDefault = false;
        return body->init();
    });
}

PhysicsBody* PhysicsBody::create(float mass, float moment)
{
    return initAutoreleased(new (std::nothrow) PhysicsBody(), [&](PhysicsBody* body) {
        body->_mass = mass;
        body->_massDefault = false;
        body->_moment = moment;
        body->_momentDefault = false;
        return body->init();
    });
}

PhysicsBody* PhysicsBody::createWithShape(PhysicsShape* shape, bool edge)
{
    // The factories below hand over the shape unchecked, so a shape that could not be made ends
    // here and the caller gets null.
    if (!shape) {
        return nullptr;
    }
    PhysicsBody* body = create();
    if (!body) {
        return nullptr;
    }
    body->addShape(shape);
    if (edge) {
        // The new body is in no space yet, so the change of kind takes effect at once.
        body->setDynamic(false);
    }
    return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset)
{
    return createWithShape(PhysicsShapeCircle::create(radius, material, offset), false);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset)
{
    return createWithShape(PhysicsShapeBox::create(size, material, offset), false);
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset)
{
    return createWithShape(PhysicsShapePolygon::create(points, count, material, offset), false);
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border)
{
    return createWithShape(PhysicsShapeEdgeSegment::create(a, b, material, border), true);
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset)
{
    return createWithShape(PhysicsShapeEdgeBox::create(size, material, border, offset), true);
}

PhysicsBody* PhysicsBody::createEdgePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                            float border)
{
    return createWithShape(PhysicsShapeEdgePolygon::create(points, count, material, border), true);
}

PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& material, float border)
{
    return createWithShape(PhysicsShapeEdgeChain::create(points, count, material, border), true);
}

bool PhysicsBody::init()
{
    // These values go straight into the simulation body, so they are checked before it exists; a
    // mass or moment of zero fails as well.
    if (refusedNotFinite("PhysicsBody::create", _mass, _moment) ||
        refusedNotPositive("PhysicsBody::create", _mass, _moment)) {
        return false;
    }
    _cpBody = cpBodyNew(_mass, _moment);
    if (!_cpBody) {
        return false;
    }
    cpBodySetMass(_cpBody, _mass);
    // Lets updateVelocity, which gets just the simulation body, find its way back to this object.
    cpBodySetUserData(_cpBody, this);
    cpBodySetVelocityUpdateFunc(_cpBody, updateVelocity);
    return true;
}

// Shapes

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment)
{
    if (!shape) {
        return nullptr;
    }
    // A shape already held is not counted twice in the sums.
    if (_shapes.contains(shape)) {
        return shape;
    }
    // Leaving its old body may drop the shape's last other reference.
    shape->retain();
    shape->setBody(this);
    if (addMassAndMoment) {
        // The area goes first because addMass works out the density from it.
        _area += shape->getArea();
        addMass(shape->getMass());
        addMoment(shape->getMoment());
    }
    // Having a world is not enough, since a disabled body keeps its place there while its
    // simulation body is out of the space.
    if (_world && cpBodyGetSpace(_cpBody)) {
        _world->addShape(shape);
    }
    _shapes.pushBack(shape);
    shape->release();
    return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment)
{
    if (!shape || !_shapes.contains(shape)) {
        return;
    }
    if (reduceMassAndMoment) {
        _area -= shape->getArea();
        // The sums are reduced by the shape's current values, so a shape added without them should
        // be removed without them too.
        addMass(-shape->getMass());
        addMoment(-shape->getMoment());
    }
    if (_world) {
        _world->removeShape(shape);
    }
    shape->_body = nullptr;
    shape->setBody(nullptr);
    // Comes last, because it may drop the final reference to the shape.
    _shapes.eraseObject(shape);
}

void PhysicsBody::removeShape(int tag, bool reduceMassAndMoment)
{
    if (PhysicsShape* shape = getShape(tag)) {
        removeShape(shape, reduceMassAndMoment);
    }
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment)
{
    // removeShape erases from _shapes, so the loop needs a copy.
    for (PhysicsShape* shape : Vector<PhysicsShape*>(_shapes)) {
        removeShape(shape, reduceMassAndMoment);
    }
    _shapes.clear();
}

PhysicsShape* PhysicsBody::getShape(int tag) const
{
    // When several shapes share a tag, the first one added is found.
    for (PhysicsShape* shape : _shapes) {
        if (shape->getTag() == tag) {
            return shape;
        }
    }
    return nullptr;
}

// Mass and moment

bool PhysicsBody::simulatedDynamic() const
{
    // A change of kind made inside a step reaches the simulation after it;
    // until then the simulation's own kind says what it accepts.
    return cpBodyGetType(_cpBody) == CP_BODY_TYPE_DYNAMIC;
}

// Keeps the running sum, with negative values taking a shape's share off again. From the default
// 1, adding 3 gives 3 and adding 2 gives 5; taking off 2 and then 3 would reach 0, so the default
// 1 returns and is marked as replaceable.
void PhysicsBody::addMass(float mass)
{
    if (refusedNotFinite("PhysicsBody::addMass", mass)) {
        return;
    }
    if (mass == PHYSICS_INFINITY) {
        _mass = PHYSICS_INFINITY;
        _massDefault = false;
        _density = PHYSICS_INFINITY;
    } else if (mass == -PHYSICS_INFINITY) {
        // An infinite share cannot be subtracted to find the earlier sum, so mass, density and
        // simulation stay as they are.
        return;
    } else {
        if (_massDefault) {
            _mass = 0.0f;
            _massDefault = false;
        }
        if (_mass + mass > 0.0f) {
            _mass += mass;
        } else {
            _mass = 1.0f;
            _massDefault = true;
        }
        // A body without area gets density 0 instead of a division by zero.
        _density = _area > 0.0f ? _mass / _area : 0.0f;
    }
    // The library accepts a mass for dynamic bodies alone. For other kinds the field keeps the sum
    // until applyBodyType copies it.
    if (simulatedDynamic()) {
        cpBodySetMass(_cpBody, _mass);
    }
}

// Works like addMass with a default of 200, but once the moment is infinite, finite amounts no
// longer change it; setMoment can still replace it.
void PhysicsBody::addMoment(float moment)
{
    if (refusedNotFinite("PhysicsBody::addMoment", moment)) {
        return;
    }
    if (moment == PHYSICS_INFINITY) {
        _moment = PHYSICS_INFINITY;
        _momentDefault = false;
    } else if (moment == -PHYSICS_INFINITY || _moment == PHYSICS_INFINITY) {
        return;
    } else {
        if (_momentDefault) {
            _moment = 0.0f;
            _momentDefault = false;
        }
        if (_moment + moment > 0.0f) {
            _moment += moment;
        } else {
            _moment = 200.0f;
            _momentDefault = true;
        }
    }
    // While rotation is off, the simulation's moment has to stay infinite. The field still follows
    // the sum, so turning rotation on again uses the current value.
    if (_rotationEnabled && simulatedDynamic()) {
        cpBodySetMoment(_cpBody, _moment);
    }
}

void PhysicsBody::setMass(float mass)
{
    if (refusedNotFinite("PhysicsBody::setMass", mass) || refusedNotPositive("PhysicsBody::setMass", mass)) {
        return;
    }
    _mass = mass;
    _massDefault = false;
    // Tells setSimulationScale to leave this mass alone when the node is scaled. Adding or
    // removing shapes still changes it.
    _massSetByUser = true;
    if (mass == PHYSICS_INFINITY) {
        _density = PHYSICS_INFINITY;
    } else {
        _density = _area > 0.0f ? _mass / _area : 0.0f;
    }
    if (simulatedDynamic()) {
        cpBodySetMass(_cpBody, _mass);
    }
}

void PhysicsBody::setMoment(float moment)
{
    if (refusedNotFinite("PhysicsBody::setMoment", moment) || refusedNotPositive("PhysicsBody::setMoment", moment)) {
        return;
    }
    _moment = moment;
    _momentDefault = false;
    // As with the mass, rescaling then no longer touches the moment.
    _momentSetByUser = true;
    if (_rotationEnabled && simulatedDynamic()) {
        cpBodySetMoment(_cpBody, _moment);
    }
}

void PhysicsBody::setDynamic(bool dynamic)
{
    if (dynamic == _dynamic) {
        return;
    }
    // Changes at once, even inside a step, so isDynamic can differ from simulatedDynamic until the
    // step is over.
    _dynamic = dynamic;
    cpSpace* space = cpBodyGetSpace(_cpBody);
    if (space && cpSpaceIsLocked(space)) {
        // The space changes a body's kind only between steps.
        auto apply = [](cpSpace*, void* key, void*) {
            auto* body = static_cast<PhysicsBody*>(key);
            // Reads _dynamic when it runs, so after several changes within one step the last one
            // counts.
            body->applyBodyType();
            body->release();
        };
        // The library takes one callback per key and returns false for a second, so the retain
        // below happens once for the one release in the callback. That reference keeps the body
        // alive until then.
        if (cpSpaceAddPostStepCallback(space, apply, this, nullptr)) {
            retain();
        }
        return;
    }
    applyBodyType();
}

void PhysicsBody::applyBodyType()
{
    const cpBodyType type = _dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC;
    // Also the way out when the kind was switched and switched back within a step.
    if (cpBodyGetType(_cpBody) == type) {
        return;
    }
    cpBodySetType(_cpBody, type);
    if (_dynamic) {
        // Changing the kind makes the library overwrite mass and moment, so both are written
        // again, and after the change, since they are accepted for dynamic bodies alone.
        cpBodySetMass(_cpBody, _mass);
        cpBodySetMoment(_cpBody, _rotationEnabled ? _moment : PHYSICS_INFINITY);
    }
}

void PhysicsBody::setRotationEnable(bool enable)
{
    if (enable == _rotationEnabled) {
        return;
    }
    if (simulatedDynamic()) {
        // An infinite moment keeps torques and contacts from changing the spin. The wanted moment
        // stays in _moment, and for a body that is not dynamic applyBodyType reads the flag later.
        cpBodySetMoment(_cpBody, enable ? _moment : PHYSICS_INFINITY);
    }
    _rotationEnabled = enable;
}

void PhysicsBody::setLinearDamping(float damping)
{
    if (refusedNotFinite("PhysicsBody::setLinearDamping", damping)) {
        return;
    }
    _linearDamping = damping;
    // Lets update return early when neither damping is set.
    _isDamping = _linearDamping != 0.0f || _angularDamping != 0.0f;
}

void PhysicsBody::setAngularDamping(float damping)
{
    if (refusedNotFinite("PhysicsBody::setAngularDamping", damping)) {
        return;
    }
    _angularDamping = damping;
    _isDamping = _linearDamping != 0.0f || _angularDamping != 0.0f;
}

// Motion

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset)
{
    if (refusedNotFinite("PhysicsBody::applyForce", force, offset)) {
        return;
    }
    if (_dynamic && _mass != PHYSICS_INFINITY) {
        // Force and offset are both in the body's own coordinates: on a body turned a quarter
        // counterclockwise, (1, 0) pushes along (0, 1) in the world. Forces add up until
        // updateVelocity clears them.
        cpBodyApplyForceAtLocalPoint(_cpBody, toCp(force), toCp(offset));
    }
}

void PhysicsBody::resetForces()
{
    cpBodySetForce(_cpBody, cpvzero);
}

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset)
{
    if (refusedNotFinite("PhysicsBody::applyImpulse", impulse, offset)) {
        return;
    }
    // Changes the velocity at once instead of waiting for the step. No check of the kind is
    // needed, as a kinematic body's infinite mass leaves it unmoved.
    cpBodyApplyImpulseAtLocalPoint(_cpBody, toCp(impulse), toCp(offset));
}

void PhysicsBody::applyTorque(float torque)
{
    if (refusedNotFinite("PhysicsBody::applyTorque", torque)) {
        return;
    }
    // Acts for one step on a dynamic body, because updateVelocity then sets it back to zero.
    cpBodySetTorque(_cpBody, torque);
}

void PhysicsBody::setVelocity(const Vec2& velocity)
{
    if (refusedNotFinite("PhysicsBody::setVelocity", velocity)) {
        return;
    }
    if (_dynamic) {
        cpBodySetVelocity(_cpBody, toCp(velocity));
    }
}

Vec2 PhysicsBody::getVelocity()
{
    return toVec2(cpBodyGetVelocity(_cpBody));
}

void PhysicsBody::setAngularVelocity(float velocity)
{
    if (refusedNotFinite("PhysicsBody::setAngularVelocity", velocity)) {
        return;
    }
    if (_dynamic) {
        cpBodySetAngularVelocity(_cpBody, velocity);
    }
}

Vec2 PhysicsBody::getVelocityAtLocalPoint(const Vec2& point)
{
    return toVec2(cpBodyGetVelocityAtLocalPoint(_cpBody, toCp(point)));
}

Vec2 PhysicsBody::getVelocityAtWorldPoint(const Vec2& point)
{
    return toVec2(cpBodyGetVelocityAtWorldPoint(_cpBody, toCp(point)));
}

float PhysicsBody::getAngularVelocity()
{
    return static_cast<float>(cpBodyGetAngularVelocity(_cpBody));
}

bool PhysicsBody::isResting() const
{
    return cpBodyIsSleeping(_cpBody);
}

void PhysicsBody::setResting(bool rest) const
{
    // The library can only put a body in a space to sleep.
    if (rest && !isResting()) {
        if (cpBodyGetSpace(_cpBody)) {
            cpBodySleep(_cpBody);
        }
    } else if (!rest && isResting()) {
        cpBodyActivate(_cpBody);
    }
}

Vec2 PhysicsBody::world2Local(const Vec2& point)
{
    return toVec2(cpBodyWorldToLocal(_cpBody, toCp(point)));
}

Vec2 PhysicsBody::local2World(const Vec2& point)
{
    return toVec2(cpBodyLocalToWorld(_cpBody, toCp(point)));
}

// Filters

void PhysicsBody::setCategoryBitmask(int bitmask)
{
    // Reaches the shapes held now; one added later keeps its own mask. The other filter setters
    // work the same way.
    for (PhysicsShape* shape : _shapes) {
        shape->setCategoryBitmask(bitmask);
    }
}

void PhysicsBody::setContactTestBitmask(int bitmask)
{
    for (PhysicsShape* shape : _shapes) {
        shape->setContactTestBitmask(bitmask);
    }
}

void PhysicsBody::setCollisionBitmask(int bitmask)
{
    for (PhysicsShape* shape : _shapes) {
        shape->setCollisionBitmask(bitmask);
    }
}

void PhysicsBody::setGroup(int group)
{
    for (PhysicsShape* shape : _shapes) {
        shape->setGroup(group);
    }
}

int PhysicsBody::getCategoryBitmask() const
{
    // The first shape answers for the whole body, even if the others were given different masks.
    // Without shapes the result is -1, which has every bit set.
    return _shapes.empty() ? -1 : _shapes.front()->getCategoryBitmask();
}

int PhysicsBody::getContactTestBitmask() const
{
    return _shapes.empty() ? 0 : _shapes.front()->getContactTestBitmask();
}

int PhysicsBody::getCollisionBitmask() const
{
    return _shapes.empty() ? -1 : _shapes.front()->getCollisionBitmask();
}

int PhysicsBody::getGroup() const
{
    return _shapes.empty() ? 0 : _shapes.front()->getGroup();
}

// Position and rotation

Vec2 PhysicsBody::getPosition() const
{
    return toVec2(cpBodyGetPosition(_cpBody)) - _positionOffset;
}

void PhysicsBody::setPositionOffset(const Vec2& position)
{
    if (refusedNotFinite("PhysicsBody::setPositionOffset", position)) {
        return;
    }
    if (position == _positionOffset) {
        return;
    }
    // Read before the offset changes, so that the reported position stays put and the simulation
    // body moves instead. With (10, 0) reported and the offset going from (0, 0) to (2, 0), the
    // simulation goes to (12, 0) and getPosition still gives (10, 0).
    const Vec2 kept = getPosition();
    _positionOffset = position;
    cpBodySetPosition(_cpBody, toCp(kept + _positionOffset));
}

float PhysicsBody::getRotation()
{
    const double angle = cpBodyGetAngle(_cpBody);
    // Converts just when the angle has changed. Otherwise the recorded degrees come back exactly
    // as they were set, without rounding from a trip through radians.
    if (angle != _recordedAngle) {
        _recordedAngle = angle;
        // The simulation counts radians counterclockwise: an angle of -pi/2 is 90 degrees, and
        // with an offset of 30 the result is 60.
        _recordedRotation = static_cast<float>(angle * -180.0 / kPi) - _rotationOffset;
    }
    return _recordedRotation;
}

void PhysicsBody::setRotationOffset(float rotation)
{
    if (refusedNotFinite("PhysicsBody::setRotationOffset", rotation)) {
        return;
    }
    if (std::fabs(rotation - _rotationOffset) > 0.5f) {
        // Must be read under the old offset. With 90 reported and an offset going from 0 to 30,
        // the simulation turns to 120 degrees clockwise and the reported rotation stays 90.
        const float kept = getRotation();
        _rotationOffset = rotation;
        setSimulationRotation(kept);
    }
}

void PhysicsBody::setVelocityLimit(float limit)
{
    if (refusedNotFinite("PhysicsBody::setVelocityLimit", limit)) {
        return;
    }
    _velocityLimit = limit;
}

void PhysicsBody::setAngularVelocityLimit(float limit)
{
    if (refusedNotFinite("PhysicsBody::setAngularVelocityLimit", limit)) {
        return;
    }
    _angularVelocityLimit = limit;
}

void PhysicsBody::setSimulationPosition(float x, float y)
{
    if (refusedNotFinite("PhysicsBody::setSimulationPosition", x, y)) {
        return;
    }
    // Adds the offset that getPosition takes off again.
    cpBodySetPosition(_cpBody, cpv(x + _positionOffset.x, y + _positionOffset.y));
}

void PhysicsBody::setSimulationRotation(float rotation)
{
    if (refusedNotFinite("PhysicsBody::setSimulationRotation", rotation)) {
        return;
    }
    // Both records are set together, so the next getRotation sees no change and returns this very
    // value.
    _recordedRotation = rotation;
    _recordedAngle = (static_cast<double>(_rotationOffset) + rotation) * -kPi / 180.0;
    cpBodySetAngle(_cpBody, _recordedAngle);
}

void PhysicsBody::setSimulationScale(float scaleX, float scaleY)
{
    if (refusedNotFinite("PhysicsBody::setSimulationScale", scaleX, scaleY)) {
        return;
    }
    for (PhysicsShape* shape : _shapes) {
        // A shape's old share must come off before setScale changes its values, and its new share
        // goes on afterwards. With a single shape whose mass goes from 3 to 12, the sum falls to
        // the default 1 in between and ends at 12.
        _area -= shape->getArea();
        if (!_massSetByUser) {
            addMass(-shape->getMass());
        }
        if (!_momentSetByUser) {
            addMoment(-shape->getMoment());
        }
        shape->setScale(scaleX, scaleY);
        _area += shape->getArea();
        if (!_massSetByUser) {
            addMass(shape->getMass());
        }
        if (!_momentSetByUser) {
            addMoment(shape->getMoment());
        }
    }
}

void PhysicsBody::beforeSimulation(const Mat4& parentToWorld, const Mat4& nodeToWorld, float scaleX, float scaleY,
                                   float rotation)
{
    // Rescaling rebuilds the sums shape by shape, so it is done just when the scale differs from
    // the last one seen.
    if (scaleX != _recordScaleX || scaleY != _recordScaleY) {
        _recordScaleX = scaleX;
        _recordScaleY = scaleY;
        setSimulationScale(scaleX, scaleY);
    }
    // A rotation equal to the recorded one is not written, so the simulation keeps its angle in
    // full precision.
    if (rotation != _recordedRotation) {
        setSimulationRotation(rotation);
    }
    Vec3 centre;
    // The simulation follows the owner's centre, not its position, so the centre is carried from
    // node to world coordinates.
    nodeToWorld.transformPoint(_ownerCenterOffset, &centre);
    setSimulationPosition(centre.x, centre.y);
    // Kept for afterSimulation, which compares against it to see whether the step moved the body.
    _recordPosX = centre.x;
    _recordPosY = centre.y;
    if (_owner->getAnchorPoint() != Vec2(0.5f, 0.5f)) {
        Vec3 local;
        parentToWorld.getInversed().transformPoint(Vec3(centre.x, centre.y, 0.0f), &local);
        // The way from the node's position to its centre, in the parent's coordinates. If the
        // centre falls at (120, 110) and the position is (100, 100), it is (20, 10);
        // afterSimulation takes it off, so a centre moved to (125, 110) puts the node at (105,
        // 100).
        _offset = Vec2(local.x - _owner->getPosition().x, local.y - _owner->getPosition().y);
    }
}

void PhysicsBody::syncPositionFromOwner()
{
    if (!_owner) {
        return;
    }
    Vec3 centre;
    _owner->getNodeToWorldTransform().transformPoint(_ownerCenterOffset, &centre);
    setSimulationPosition(centre.x, centre.y);
    // Recorded as well, so that afterSimulation does not take this placement for movement.
    // Rotation and scale are left alone here.
    _recordPosX = centre.x;
    _recordPosY = centre.y;
}

void PhysicsBody::afterSimulation(const Mat4& parentToWorld, float parentRotation)
{
    const Vec2 p = toVec2(cpBodyGetPosition(_cpBody)) - _positionOffset;
    // A body that did not move leaves its node's position untouched, which spares it the rounding
    // of the inverse transform.
    if (p.x != _recordPosX || p.y != _recordPosY) {
        Vec3 local;
        parentToWorld.getInversed().transformPoint(Vec3(p.x, p.y, 0.0f), &local);
        _owner->setPosition(local.x - _offset.x, local.y - _offset.y);
    }
    // The simulation knows the rotation in the world, the node its own: 90 with a parent at 30
    // gives 60.
    _owner->setRotation(getRotation() - parentRotation);
}

// World membership and component hooks

PhysicsWorld* PhysicsBody::worldOfOwnerScene() const
{
    // Goes through the owner's scene and not through _world, which may not be set yet when the
    // body is added. A missing owner or scene gives null, and callers then do nothing.
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    return scene ? dynamic_cast<PhysicsWorld*>(scene->getPhysicsWorld()) : nullptr;
}

void PhysicsBody::removeFromWorld()
{
    if (PhysicsWorld* world = worldOfOwnerScene()) {
        world->removeBody(this);
    }
}

void PhysicsBody::removeJoint(PhysicsJoint* joint)
{
    // A joint that is not in the list is ignored.
    auto it = std::find(_joints.begin(), _joints.end(), joint);
    if (it != _joints.end()) {
        _joints.erase(it);
    }
}

void PhysicsBody::setEnabled(bool enable)
{
    if (enable == _enabled) {
        return;
    }
    _enabled = enable;
    // Without a world just the flag changes.
    if (_world) {
        if (enable) {
            _world->addBodyOrQueue(this);
        } else {
            _world->removeBodyOrQueue(this);
        }
    }
}

void PhysicsBody::update(float delta)
{
    // A sleeping body is left out because setting a velocity would wake it.
    if (!_isDamping || !_dynamic || isResting()) {
        return;
    }
    const cpVect v = cpBodyGetVelocity(_cpBody);
    // Damping 0.5 over 0.1 seconds keeps 0.95 of the speed. Damping 20 would give -1, and the
    // clamp makes that 0, so a strong damping stops the body instead of reversing it.
    const double linear = cpfclamp(1.0 - delta * _linearDamping, 0.0, 1.0);
    const double angular = cpfclamp(1.0 - delta * _angularDamping, 0.0, 1.0);
    cpBodySetVelocity(_cpBody, cpv(v.x * linear, v.y * linear));
    cpBodySetAngularVelocity(_cpBody, cpBodyGetAngularVelocity(_cpBody) * angular);
}

void PhysicsBody::onEnter()
{
    if (PhysicsWorld* world = worldOfOwnerScene()) {
        world->addBody(this);
    }
}

void PhysicsBody::onExit()
{
    if (PhysicsWorld* world = worldOfOwnerScene()) {
        world->removeBody(this);
    }
}

void PhysicsBody::onAdd()
{
    // Must come first, since the lines below use _owner.
    attachToOwner();
    const Size& size = _owner->getContentSize();
    // The centre in the node's own coordinates, which beforeSimulation and syncPositionFromOwner
    // map into the world.
    _ownerCenterOffset = Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f);
    setRotationOffset(_owner->getRotation());
    if (PhysicsWorld* world = worldOfOwnerScene()) {
        world->addBody(this);
    }
}

void PhysicsBody::onRemove()
{
    if (PhysicsWorld* world = worldOfOwnerScene()) {
        world->removeBody(this);
    }
    // Comes last, because worldOfOwnerScene needs the owner to find the world.
    detachFromOwner();
}

} // namespace fw

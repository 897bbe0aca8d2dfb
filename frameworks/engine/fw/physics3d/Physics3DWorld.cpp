/*
 * Runs a Bullet dynamics world for the engine's objects, constraints and components, and maps
 * Bullet's pointers back to them. stepSimulate drives it: ghost tracking is brought up to date,
 * components sync, Bullet steps, components sync again, and contacts go to the callbacks. Adding
 * or removing an object sets two flags that make the next step rescan the objects. The world holds
 * a reference to each registered object, while constraints are held by their bodies' lists and
 * components by plain pointer, so the order of removal and teardown matters.
 */
#include "physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "2d/Node.h"
#include "base/fwCreate.h"
#include "math/BulletConversion.h"
#include "physics3d/Physics3DComponent.h"
#include "physics3d/Physics3DConstraint.h"
#include "physics3d/Physics3DDebugDrawer.h"
#include "physics3d/Physics3DFinite.h"

namespace fw {

namespace {

// The fixed substep: a frame advances by at most three of them.
constexpr float FIXED_TIME_STEP = 1.0f / 60.0f;
// Time past the limit is dropped: a dt of 0.125 s is 7.5 substeps, of which three run, four are
// lost and the half is carried over.
constexpr int MAX_SUB_STEPS = 3;

// The object's address as Bullet knows it, used to match Bullet's results to ours. The casts rest
// on getObjType alone, so a new kind needs its own case here and in the add and remove methods;
// until then it yields null.
const btCollisionObject* bulletSide(const Physics3DObject* object)
{
    switch (object->getObjType()) {
    case Physics3DObject::ObjectType::RIGID_BODY:
        return static_cast<const Physics3DRigidBody*>(object)->getRigidBody();
    case Physics3DObject::ObjectType::COLLIDER:
        return static_cast<const Physics3DCollider*>(object)->getGhostObject();
    default:
        return nullptr;
    }
}

} // namespace

Physics3DWorld* Physics3DWorld::create(Physics3DWorldDes* info)
{
    Physics3DWorldDes defaults;
    return createInitialized<Physics3DWorld>(&Physics3DWorld::init, info ? info : &defaults);
}

void Physics3DWorld::installSceneFactory()
{
    ScenePhysicsFactory::current().create3DWorld = [](const Physics3DWorldDes& des) -> ScenePhysics3DWorld* {
        Physics3DWorldDes info = des;
        return Physics3DWorld::create(&info);
    };
}

Physics3DWorld::Physics3DWorld() = default;

Physics3DWorld::~Physics3DWorld()
{
    // Constraints go first: the walk finds them through the bodies in _objects, which the next
    // call empties, and Bullet's constraints refer to those bodies.
    removeAllPhysics3DConstraints();
    removeAllPhysics3DObjects();
    // Constraints of bodies that were not registered here.
    while (!_constraints.empty()) {
        // The loop ends because detachConstraint erases the entry, which it does only while the
        // constraint's _world is this world; addPhysics3DConstraint sets both together.
        detachConstraint(_constraints.back());
    }
    // Bullet's world still uses the broadphase and dispatcher as it ends, and the dispatcher
    // refers to the configuration, so the world goes before them.
    delete _btWorld;
    delete _constraintSolver;
    delete _ghostCallback;
    delete _broadphase;
    delete _dispatcher;
    delete _collisionConfiguration;
    delete _debugDrawer;
    // Objects that outlive the world must not keep naming it.
    for (Physics3DObject* object : _referrers) {
        object->_physicsWorld = nullptr;
    }
    _referrers.clear();
    // Walked from a copy with the list already empty, so a call back into removePhysics3DComponent
    // finds nothing to erase and leaves the loop intact.
    const std::vector<Physics3DComponent*> components = _physicsComponents;
    _physicsComponents.clear();
    for (Physics3DComponent* component : components) {
        component->_listingWorld = nullptr;
        component->setPhysics3DObject(nullptr);
    }
}

bool Physics3DWorld::init(Physics3DWorldDes* info)
{
    // A second init keeps the running world, ignores info and still answers true.
    if (_btWorld) {
        return true;
    }
    Physics3DWorldDes defaults;
    const Physics3DWorldDes& des = info ? *info : defaults;
    if (physics3d_detail::refusedNotFinite("Physics3DWorld::init", des.gravity)) {
        return false;
    }
    _collisionConfiguration = new btDefaultCollisionConfiguration();
    _dispatcher = new btCollisionDispatcher(_collisionConfiguration);
    _broadphase = new btDbvtBroadphase();
    _constraintSolver = new btSequentialImpulseConstraintSolver();
    // Installed only while a collider is registered.
    _ghostCallback = new btGhostPairCallback();
    _btWorld = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _constraintSolver, _collisionConfiguration);
    _btWorld->setGravity(convertVec3TobtVector3(des.gravity));
    if (des.isDebugDrawEnabled) {
        _debugDrawer = new Physics3DDebugDrawer();
        _btWorld->setDebugDrawer(_debugDrawer);
    }
    return true;
}

void Physics3DWorld::setGravity(const Vec3& gravity)
{
    if (physics3d_detail::refusedNotFinite("Physics3DWorld::setGravity", gravity)) {
        return;
    }
    if (_btWorld) {
        // Bullet also passes this on to the active non-static bodies in the world, replacing a
        // gravity set on the body itself; sleeping ones keep theirs.
        _btWorld->setGravity(convertVec3TobtVector3(gravity));
    }
}

Vec3 Physics3DWorld::getGravity() const
{
    return _btWorld ? convertbtVector3ToVec3(_btWorld->getGravity()) : Vec3::ZERO;
}

void Physics3DWorld::setDebugDrawEnable(bool enableDebugDraw)
{
    if (!_btWorld) {
        return;
    }
    if (enableDebugDraw && !_debugDrawer) {
        _debugDrawer = new Physics3DDebugDrawer();
    }
    _btWorld->setDebugDrawer(enableDebugDraw ? _debugDrawer : nullptr);
}

bool Physics3DWorld::isDebugDrawEnabled() const
{
    return _btWorld && _btWorld->getDebugDrawer() != nullptr;
}

// ---------------------------------------------------------------- objects

void Physics3DWorld::addPhysics3DObject(Physics3DObject* physicsObj)
{
    if (!_btWorld || !physicsObj || std::find(_objects.begin(), _objects.end(), physicsObj) != _objects.end()) {
        return;
    }
    // The physics library keeps one broadphase entry per object: a second
    // world would take it from the first, which then frees the wrong one.
    const btCollisionObject* side = bulletSide(physicsObj);
    if (side && side->getBroadphaseHandle()) {
        return;
    }
    physicsObj->retain();
    _objects.push_back(physicsObj);
    if (physicsObj->getObjType() == Physics3DObject::ObjectType::RIGID_BODY) {
        // Bullet gives a dynamic body the world's gravity as it enters, so a gravity of its own
        // has to be set after this.
        _btWorld->addRigidBody(static_cast<Physics3DRigidBody*>(physicsObj)->getRigidBody());
    } else if (physicsObj->getObjType() == Physics3DObject::ObjectType::COLLIDER) {
        _btWorld->addCollisionObject(static_cast<Physics3DCollider*>(physicsObj)->getGhostObject(),
                                     btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    _collisionCheckingFlag = true;
    _needGhostPairCallbackChecking = true;
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* physicsObj)
{
    const auto it = std::find(_objects.begin(), _objects.end(), physicsObj);
    if (!_btWorld || it == _objects.end()) {
        return;
    }
    if (physicsObj->getObjType() == Physics3DObject::ObjectType::RIGID_BODY) {
        _btWorld->removeRigidBody(static_cast<Physics3DRigidBody*>(physicsObj)->getRigidBody());
    } else if (physicsObj->getObjType() == Physics3DObject::ObjectType::COLLIDER) {
        _btWorld->removeCollisionObject(static_cast<Physics3DCollider*>(physicsObj)->getGhostObject());
    }
    _objects.erase(it);
    _collisionCheckingFlag = true;
    _needGhostPairCallbackChecking = true;
    // Last, since this may be the final reference and Bullet must have let go of the body before
    // it is freed.
    physicsObj->release();
}

void Physics3DWorld::removeAllPhysics3DObjects()
{
    if (!_btWorld) {
        return;
    }
    // Emptied first: a release may end an object whose end reaches back here.
    std::vector<Physics3DObject*> objects;
    objects.swap(_objects);
    for (Physics3DObject* object : objects) {
        if (object->getObjType() == Physics3DObject::ObjectType::RIGID_BODY) {
            _btWorld->removeRigidBody(static_cast<Physics3DRigidBody*>(object)->getRigidBody());
        } else if (object->getObjType() == Physics3DObject::ObjectType::COLLIDER) {
            _btWorld->removeCollisionObject(static_cast<Physics3DCollider*>(object)->getGhostObject());
        }
    }
    _collisionCheckingFlag = true;
    _needGhostPairCallbackChecking = true;
    for (Physics3DObject* object : objects) {
        object->release();
    }
}

// Lists objects that name this world, registered or not, without a reference, so the destructor
// can clear their pointer. Adding twice makes two entries, and removeReferrer erases one per call.
void Physics3DWorld::addReferrer(Physics3DObject* object)
{
    _referrers.push_back(object);
}

void Physics3DWorld::removeReferrer(Physics3DObject* object)
{
    const auto it = std::find(_referrers.begin(), _referrers.end(), object);
    if (it != _referrers.end()) {
        _referrers.erase(it);
    }
}

// A linear search by address, run twice for each touching pair in collisionChecking. The null test
// matters: objects of unknown kind have a null Bullet side and would match a null btObj.
Physics3DObject* Physics3DWorld::getPhysicsObject(const btCollisionObject* btObj) const
{
    if (!btObj) {
        return nullptr;
    }
    for (Physics3DObject* object : _objects) {
        if (bulletSide(object) == btObj) {
            return object;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- constraints

void Physics3DWorld::addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs)
{
    // Twice in a simulation, a constraint would be solved twice and outlive
    // its first removal there.
    if (!_btWorld || !constraint || !constraint->getbtContraint() || constraint->_world) {
        return;
    }
    // Each body's list takes a reference, while the world keeps only the plain pointer in
    // _constraints, so a constraint stays alive through its bodies.
    if (Physics3DRigidBody* body = constraint->getBodyA()) {
        body->addConstraint(constraint);
    }
    if (Physics3DRigidBody* body = constraint->getBodyB()) {
        body->addConstraint(constraint);
    }
    _btWorld->addConstraint(constraint->getbtContraint(), disableCollisionsBetweenLinkedObjs);
    constraint->_world = this;
    _constraints.push_back(constraint);
}

// Takes the constraint out of Bullet and _constraints but leaves the bodies' lists and their
// references to the caller. The _world test makes a second call do nothing.
void Physics3DWorld::detachConstraint(Physics3DConstraint* constraint)
{
    if (constraint->_world != this) {
        return;
    }
    _btWorld->removeConstraint(constraint->getbtContraint());
    constraint->_world = nullptr;
    const auto it = std::find(_constraints.begin(), _constraints.end(), constraint);
    if (it != _constraints.end()) {
        _constraints.erase(it);
    }
}

void Physics3DWorld::removePhysics3DConstraint(Physics3DConstraint* constraint)
{
    if (!_btWorld || !constraint || !constraint->getbtContraint()) {
        return;
    }
    // Held across the removals: the bodies' lists may hold the last references.
    constraint->retain();
    detachConstraint(constraint);
    if (Physics3DRigidBody* body = constraint->getBodyA()) {
        body->removeConstraint(constraint);
    }
    if (Physics3DRigidBody* body = constraint->getBodyB()) {
        body->removeConstraint(constraint);
    }
    constraint->release();
}

void Physics3DWorld::removeAllPhysics3DConstraints()
{
    if (!_btWorld) {
        return;
    }
    for (Physics3DObject* object : _objects) {
        if (object->getObjType() != Physics3DObject::ObjectType::RIGID_BODY) {
            continue;
        }
        auto* body = static_cast<Physics3DRigidBody*>(object);
        std::vector<Physics3DConstraint*> constraints;
        constraints.swap(body->_constraintList);
        for (Physics3DConstraint* constraint : constraints) {
            // A constraint between two registered bodies comes up twice: the first visit detaches
            // it and drops one reference, the second finds _world null, skips the detach and drops
            // the other.
            detachConstraint(constraint);
            constraint->release();
        }
    }
}

// ---------------------------------------------------------------- components

void Physics3DWorld::addPhysics3DComponent(Physics3DComponent* component)
{
    if (!component ||
        std::find(_physicsComponents.begin(), _physicsComponents.end(), component) != _physicsComponents.end()) {
        return;
    }
    // Before the nearest ancestor that is listed, so a child syncs before
    // its ancestors; at the front when none is.
    auto place = _physicsComponents.begin();
    // With A listed, adding its grandchild C gives [C, A], and adding C's parent B then gives [C,
    // B, A]. A component without an owner node goes to the front.
    Node* owner = component->getOwner();
    for (Node* ancestor = owner ? owner->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        const auto found =
            std::find_if(_physicsComponents.begin(), _physicsComponents.end(),
                         [ancestor](const Physics3DComponent* listed) { return listed->getOwner() == ancestor; });
        if (found != _physicsComponents.end()) {
            place = found;
            break;
        }
    }
    _physicsComponents.insert(place, component);
    component->_listingWorld = this;
}

void Physics3DWorld::removePhysics3DComponent(Physics3DComponent* component)
{
    const auto it = std::find(_physicsComponents.begin(), _physicsComponents.end(), component);
    if (it != _physicsComponents.end()) {
        _physicsComponents.erase(it);
        component->_listingWorld = nullptr;
    }
}

// ---------------------------------------------------------------- step

void Physics3DWorld::stepSimulate(float dt)
{
    if (physics3d_detail::refusedNotFinite("Physics3DWorld::stepSimulate", dt)) {
        return;
    }
    if (!_btWorld) {
        return;
    }
    setGhostPairCallback();
    // Neither sync may add or remove components of this world, since that would invalidate the
    // iterators of these loops.
    for (Physics3DComponent* component : _physicsComponents) {
        component->syncBeforeStep();
    }
    // Bullet saves up time short of a substep: two calls with 0.01 s run none and then one,
    // carrying about 0.0033 s on. The syncs around it run either way.
    _btWorld->stepSimulation(dt, MAX_SUB_STEPS, FIXED_TIME_STEP);
    for (Physics3DComponent* component : _physicsComponents) {
        component->syncAfterStep();
    }
    // Contacts are reported once per call, from the state after the last substep, so a touch that
    // began and ended in an earlier substep can go unreported.
    if (needCollisionChecking()) {
        collisionChecking();
    }
}

void Physics3DWorld::setGhostPairCallback()
{
    if (!_btWorld || !_needGhostPairCallbackChecking) {
        return;
    }
    const bool hasCollider = std::any_of(_objects.begin(), _objects.end(), [](const Physics3DObject* object) {
        return object->getObjType() == Physics3DObject::ObjectType::COLLIDER;
    });
    // Only going from no collider to some needs the repair below; a collider added while the
    // callback is in place is tracked from the start.
    const bool installing = hasCollider && !_ghostCallbackInstalled;
    _broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(hasCollider ? _ghostCallback : nullptr);
    _ghostCallbackInstalled = hasCollider;
    _needGhostPairCallbackChecking = false;
    if (installing) {
        // The broadphase pairs an object with what it overlaps as it is
        // added, before any tracking was in place: the colliders' entries are
        // made again so those pairs reach their overlap lists too.
        for (Physics3DObject* object : _objects) {
            if (object->getObjType() == Physics3DObject::ObjectType::COLLIDER) {
                _btWorld->refreshBroadphaseProxy(static_cast<Physics3DCollider*>(object)->getGhostObject());
            }
        }
    }
}

bool Physics3DWorld::needCollisionChecking()
{
    if (_collisionCheckingFlag) {
        _needCollisionChecking = std::any_of(_objects.begin(), _objects.end(), [](const Physics3DObject* object) {
            return object->needCollisionCallback();
        });
        _collisionCheckingFlag = false;
    }
    return _needCollisionChecking;
}

void Physics3DWorld::collisionChecking()
{
    if (!_btWorld) {
        return;
    }
    // The count is read again each time round: a callback that adds or
    // removes objects changes the manifolds under the walk.
    for (int i = 0; i < _dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        // Bullet keeps a manifold for pairs whose bounds overlap but whose shapes do not touch;
        // those have no points.
        const int points = manifold->getNumContacts();
        if (points == 0) {
            continue;
        }
        Physics3DObject* objA = getPhysicsObject(manifold->getBody0());
        Physics3DObject* objB = getPhysicsObject(manifold->getBody1());
        // One interested side is enough. A null side is a Bullet object that is not, or no longer,
        // in _objects.
        if (!objA || !objB || (!objA->needCollisionCallback() && !objB->needCollisionCallback())) {
            continue;
        }
        // The points are copied out before any callback runs, since a callback that removes an
        // object can free the manifold.
        Physics3DCollisionInfo info;
        info.objA = objA;
        info.objB = objB;
        info.collisionPointList.reserve(static_cast<size_t>(points));
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            info.collisionPointList.push_back(Physics3DCollisionInfo::CollisionPoint{
                convertbtVector3ToVec3(point.m_localPointA), convertbtVector3ToVec3(point.getPositionWorldOnA()),
                convertbtVector3ToVec3(point.m_localPointB), convertbtVector3ToVec3(point.getPositionWorldOnB()),
                convertbtVector3ToVec3(point.m_normalWorldOnB)});
        }
        // Both live through both calls, and each callback runs from a copy:
        // a callback may remove either object or replace itself.
        objA->retain();
        objB->retain();
        if (objA->needCollisionCallback()) {
            const Physics3DObject::CollisionCallbackFunc callback = objA->getCollisionCallback();
            callback(info);
        }
        // Asked only now, so a callback that A's call just set on or cleared from B already
        // counts; B is still called if A's call removed either object.
        if (objB->needCollisionCallback()) {
            const Physics3DObject::CollisionCallbackFunc callback = objB->getCollisionCallback();
            callback(info);
        }
        objA->release();
        objB->release();
    }
}

// ---------------------------------------------------------------- queries and drawing

bool Physics3DWorld::rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result)
{
    if (physics3d_detail::refusedNotFinite("Physics3DWorld::rayCast", startPos, endPos)) {
        return false;
    }
    if (!_btWorld) {
        if (result) {
            result->hitObj = nullptr;
        }
        return false;
    }
    const btVector3 from = convertVec3TobtVector3(startPos);
    const btVector3 to = convertVec3TobtVector3(endPos);
    // Keeps the nearest hit and uses Bullet's default filters, which let the ray hit colliders as
    // well as bodies.
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    _btWorld->rayTest(from, to, callback);
    // On a miss only hitObj is cleared, and a refused ray leaves result untouched, so go by the
    // return value.
    if (!callback.hasHit()) {
        if (result) {
            result->hitObj = nullptr;
        }
        return false;
    }
    // True with a null hitObj is possible, when the hit Bullet object is not in _objects.
    if (result) {
        result->hitObj = getPhysicsObject(callback.m_collisionObject);
        result->hitPosition = convertbtVector3ToVec3(callback.m_hitPointWorld);
        result->hitNormal = convertbtVector3ToVec3(callback.m_hitNormalWorld);
    }
    return true;
}

void Physics3DWorld::debugDraw(Renderer* renderer)
{
    if (!_btWorld || !_debugDrawer) {
        return;
    }
    // Without this, lines of earlier frames would be drawn again. After setDebugDrawEnable(false)
    // the drawer is still here but Bullet no longer fills it, so it stays empty.
    _debugDrawer->clearLines();
    _btWorld->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

} // namespace fw

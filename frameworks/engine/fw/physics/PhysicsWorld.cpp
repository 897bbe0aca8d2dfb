/*
 * Drives a Chipmunk space in step with a scene tree and turns its collisions into contact events.
 * Bodies and joints asked for at any moment wait in pending lists, because the space refuses
 * changes while it is locked, and they enter it at the next unlocked update or, for bodies, the
 * next callback query. An update applies waiting bodies, hands node transforms to the bodies,
 * applies waiting joints, steps the space and then lets the bodies write back to their nodes.
 * Contacts travel from the library's handler through a contact object kept in the arbiter to the
 * scene's event dispatcher, and listeners can veto a collision.
 */
#include "physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>
// The multi-threaded space's header lacks the C linkage block the others have.
extern "C" {
#include <chipmunk/cpHastySpace.h>
}

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "2d/DrawNode.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "math/Color.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsHelper.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"

namespace fw {

using physics_detail::refusedNotFinite;
using physics_detail::toCp;
using physics_detail::toVec2;

namespace {

// A node's body: the scene graph holds it as its NodePhysicsBody, which only
// PhysicsBody derives from.
PhysicsBody* bodyOf(const Node* node)
{
    // A static_cast of null stays null, so a node without a body gives null, which both tree walks
    // test for.
    return static_cast<PhysicsBody*>(node->getPhysicsBody());
}

// Hands a contact of world to the listeners as code, when it notifies and
// there is a dispatcher; false when it was not sent.
bool notifyContact(PhysicsWorld* world, EventDispatcher* dispatcher, PhysicsContact& contact,
                   PhysicsContact::EventCode code)
{
    if (!contact.isNotificationEnabled() || !dispatcher) {
        return false;
    }
    contact.setEventCode(code);
    contact.setWorld(world);
    dispatcher->dispatchEvent(&contact);
    return true;
}

} // namespace

// The library's collision handler functions, with the world as user data.
struct PhysicsWorldCallbacks {
    static cpBool begin(cpArbiter* arb, cpSpace*, cpDataPointer data)
    {
        cpShape* a = nullptr;
        cpShape* b = nullptr;
        cpArbiterGetShapes(arb, &a, &b);
        // The contact made here is stored in the arbiter and is the same object that preSolve,
        // postSolve and separate later find. If there is none, the pair collides normally and the
        // later callbacks see null and send nothing.
        PhysicsContact* contact = PhysicsContact::construct(PhysicsShape::fromCPShape(a), PhysicsShape::fromCPShape(b));
        cpArbiterSetUserData(arb, contact);
        if (!contact) {
            return cpTrue;
        }
        contact->setContactInfo(arb);
        return static_cast<PhysicsWorld*>(data)->collisionBeginCallback(*contact);
    }

    static cpBool preSolve(cpArbiter* arb, cpSpace*, cpDataPointer data)
    {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        return contact ? static_cast<PhysicsWorld*>(data)->collisionPreSolveCallback(*contact) : cpTrue;
    }

    static void postSolve(cpArbiter* arb, cpSpace*, cpDataPointer data)
    {
        if (auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb))) {
            static_cast<PhysicsWorld*>(data)->collisionPostSolveCallback(*contact);
        }
    }

    static void separate(cpArbiter* arb, cpSpace*, cpDataPointer data)
    {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        if (!contact) {
            return;
        }
        // Listeners see the contact one last time before it is deleted. The user data is cleared
        // first, so the arbiter is never left pointing at a dead contact.
        static_cast<PhysicsWorld*>(data)->collisionSeparateCallback(*contact);
        cpArbiterSetUserData(arb, nullptr);
        delete contact;
    }

    struct QueryContext {
        PhysicsWorld* world;
        void* data;
        const PhysicsQueryRectCallbackFunc* func;
        const PhysicsQueryRayCallbackFunc* rayFunc;
        Vec2 start;
        Vec2 end;
        // The library cannot be told to end a query early. Once a listener returns false this flag
        // makes the remaining ray and rectangle hits return without calling it.
        bool stopped;
    };

    static void rayHit(cpShape* shape, cpVect point, cpVect normal, cpFloat alpha, void* data)
    {
        auto* context = static_cast<QueryContext*>(data);
        if (context->stopped) {
            return;
        }
        PhysicsRayCastInfo info;
        info.shape = PhysicsShape::fromCPShape(shape);
        info.start = context->start;
        info.end = context->end;
        info.contact = toVec2(point);
        info.normal = toVec2(normal);
        // The fraction runs from 0 at the start of the ray to 1 at its end, so a hit halfway along
        // has 0.5.
        info.fraction = static_cast<float>(alpha);
        context->stopped = !(*context->rayFunc)(*context->world, info, context->data);
    }

    static void rectHit(cpShape* shape, void* data)
    {
        auto* context = static_cast<QueryContext*>(data);
        if (context->stopped) {
            return;
        }
        context->stopped = !(*context->func)(*context->world, *PhysicsShape::fromCPShape(shape), context->data);
    }

    static void pointHit(cpShape* shape, cpVect, cpFloat, cpVect, void* data)
    {
        auto* context = static_cast<QueryContext*>(data);
        (*context->func)(*context->world, *PhysicsShape::fromCPShape(shape), context->data);
    }

    static void collectShape(cpShape* shape, cpVect, cpFloat, cpVect, void* data)
    {
        static_cast<Vector<PhysicsShape*>*>(data)->pushBack(PhysicsShape::fromCPShape(shape));
    }

    // Debug drawing onto the world's draw node.
    static Color4F color(const cpSpaceDebugColor& c) { return Color4F{c.r, c.g, c.b, c.a}; }

    static constexpr cpSpaceDebugColor kOutline{1.0f, 0.0f, 0.0f, 1.0f};

    static void drawCircle(cpVect pos, cpFloat, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                           cpDataPointer data)
    {
        constexpr int kSides = 12;
        Vec2 verts[kSides];
        for (int i = 0; i < kSides; ++i) {
            // The sides are 30 degrees apart: i = 3 gives 90 degrees, so that corner lies straight
            // above pos by one radius.
            const double angle = i * 2.0 * 3.14159265358979323846 / kSides;
            verts[i] = toVec2(cpvadd(pos, cpvmult(cpv(std::cos(angle), std::sin(angle)), radius)));
        }
        static_cast<DrawNode*>(data)->drawPolygon(verts, kSides, color(fill), 1.0f, color(outline));
    }

    static void drawFatSegment(cpVect a, cpVect b, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor,
                               cpDataPointer data)
    {
        // A plain segment arrives here with radius 0 and would have no thickness, so it is drawn
        // with 1 instead.
        static_cast<DrawNode*>(data)->drawSegment(toVec2(a), toVec2(b),
                                                  radius == 0.0 ? 1.0f : static_cast<float>(radius), color(outline));
    }

    static void drawSegment(cpVect a, cpVect b, cpSpaceDebugColor c, cpDataPointer data)
    {
        drawFatSegment(a, b, 0.0, c, c, data);
    }

    static void drawPolygon(int count, const cpVect* verts, cpFloat, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                            cpDataPointer data)
    {
        std::vector<Vec2> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            points[static_cast<size_t>(i)] = toVec2(verts[i]);
        }
        static_cast<DrawNode*>(data)->drawPolygon(points.data(), count, color(fill), 1.0f, color(outline));
    }

    static void drawDot(cpFloat, cpVect pos, cpSpaceDebugColor c, cpDataPointer data)
    {
        static_cast<DrawNode*>(data)->drawDot(toVec2(pos), 2.0f, color(c));
    }

    static cpSpaceDebugColor colorForShape(cpShape* shape, cpDataPointer)
    {
        // The first test that holds picks the colour, so a sensor on a sleeping body is still
        // drawn white, and the last colour is left for awake bodies that are not static.
        if (cpShapeGetSensor(shape)) {
            return {1.0f, 1.0f, 1.0f, 0.3f};
        }
        cpBody* body = cpShapeGetBody(shape);
        if (cpBodyIsSleeping(body)) {
            return {0.2f, 0.2f, 0.2f, 0.3f};
        }
        cpSpace* space = cpShapeGetSpace(shape);
        if (space && body->sleeping.idleTime > cpSpaceGetSleepTimeThreshold(space)) {
            return {0.66f, 0.66f, 0.66f, 0.3f};
        }
        if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC) {
            return {0.15f, 0.0f, 0.0f, 0.3f};
        }
        return {0.75f, 0.0f, 0.0f, 0.3f};
    }
};

PhysicsWorld* PhysicsWorld::construct(Scene* scene)
{
    auto* world = new PhysicsWorld();
    if (!world->init()) {
        delete world;
        return nullptr;
    }
    world->_scene = scene;
    // Without a scene there is no dispatcher, and notifyContact then sends nothing, while
    // collisions still follow groups and masks.
    world->_eventDispatcher = scene ? scene->getEventDispatcher() : nullptr;
    return world;
}

void PhysicsWorld::installSceneFactory()
{
    ScenePhysicsFactory::current().construct2DWorld = [](Scene* scene) -> ScenePhysicsWorld* {
        return PhysicsWorld::construct(scene);
    };
}

bool PhysicsWorld::init()
{
    _space = cpHastySpaceNew();
    if (!_space) {
        return false;
    }
    // 0: the library picks the worker count from the processors.
    cpHastySpaceSetThreads(_space, 0);
    cpSpaceSetGravity(_space, toCp(_gravity));
    // The default handler serves every pair of collision types that has no handler of its own. Its
    // user data comes back as the data argument of the callbacks, which cast it to the world, so
    // the space must not outlive this object.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_space);
    handler->beginFunc = PhysicsWorldCallbacks::begin;
    handler->preSolveFunc = PhysicsWorldCallbacks::preSolve;
    handler->postSolveFunc = PhysicsWorldCallbacks::postSolve;
    handler->separateFunc = PhysicsWorldCallbacks::separate;
    handler->userData = this;
    return true;
}

void PhysicsWorld::setDeleteObserver(DeleteObserver observer)
{
    physics_detail::DeleteObserverSlot<PhysicsWorld>::observer = observer;
}

PhysicsWorld::~PhysicsWorld()
{
    // The observer is told before anything is taken apart, while the world's lists and space are
    // still whole.
    physics_detail::DeleteObserverSlot<PhysicsWorld>::notify(this);
    // The scene is going: the pairs parted by emptying the space are not news.
    _eventDispatcher = nullptr;
    // Joints go before bodies because removeJointNow still reaches into the bodies a joint
    // connects. The pending lists are then emptied directly, whatever the lock would have put off.
    removeAllJoints(true);
    for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(_pendingRemoveJoints)) {
        removeJointNow(joint);
    }
    _pendingRemoveJoints.clear();
    removeAllBodies();
    for (PhysicsBody* body : _pendingRemoveBodies) {
        removeBodyFromSpace(body);
    }
    _pendingRemoveBodies.clear();
    _pendingAddBodies.clear();
    // The space is null when init failed. The lists above are empty in that case, so none of the
    // earlier steps has touched it.
    if (_space) {
        cpHastySpaceFree(_space);
    }
    if (_debugDrawNode) {
        _debugDrawNode->release();
    }
}

bool PhysicsWorld::isLocked() const
{
    // The space is locked during a step and during the queries that call back. Changes made from
    // inside a contact or query callback therefore take the deferred paths below.
    return cpSpaceIsLocked(_space);
}

// Bodies

void PhysicsWorld::addBody(PhysicsBody* body)
{
    if (!body || body->_world == this) {
        return;
    }
    if (body->_world) {
        body->_world->removeBody(body);
    }
    // Adding only queues the body, even when the space is unlocked. It enters at the next update
    // or callback query, although _world and getBody already show it as belonging here.
    addBodyOrQueue(body);
    _bodies.pushBack(body);
    body->_world = this;
}

void PhysicsWorld::removeBody(PhysicsBody* body)
{
    if (!body || body->_world != this) {
        return;
    }
    // Removing a joint can take it out of the body's own list through removeJointNow, so the loop
    // walks a copy. The joints are destroyed along with their constraints, not merely detached.
    for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(body->_joints)) {
        removeJoint(joint, true);
    }
    // While the space is locked the joints are only queued and remain in this list, so it is
    // cleared here to leave the body without them either way.
    body->_joints.clear();
    // The body may live only in this world's list.
    body->retain();
    removeBodyOrQueue(body);
    _bodies.eraseObject(body);
    body->_world = nullptr;
    body->release();
}

void PhysicsWorld::removeBody(int tag)
{
    if (PhysicsBody* body = getBody(tag)) {
        removeBody(body);
    }
}

void PhysicsWorld::removeAllBodies()
{
    for (PhysicsBody* body : _bodies) {
        removeBodyOrQueue(body);
        body->_world = nullptr;
    }
    _bodies.clear();
}

PhysicsBody* PhysicsWorld::getBody(int tag) const
{
    // Tags need not be unique: the first match in the order of adding wins, so removing by tag
    // takes out one body at most.
    for (PhysicsBody* body : _bodies) {
        if (body->getTag() == tag) {
            return body;
        }
    }
    return nullptr;
}

void PhysicsWorld::addBodyOrQueue(PhysicsBody* body)
{
    // A body removed and added again during one step has not left the space yet. Cancelling its
    // removal is enough, and queueing it as well would add it twice.
    if (_pendingRemoveBodies.contains(body)) {
        _pendingRemoveBodies.eraseObject(body);
        return;
    }
    if (!_pendingAddBodies.contains(body)) {
        _pendingAddBodies.pushBack(body);
    }
}

void PhysicsWorld::removeBodyOrQueue(PhysicsBody* body)
{
    // A body still waiting to enter only leaves the queue. Otherwise it goes at once when the
    // space is unlocked, or waits for applyPendingBodies when it is not.
    if (_pendingAddBodies.contains(body)) {
        _pendingAddBodies.eraseObject(body);
        return;
    }
    if (!isLocked()) {
        removeBodyFromSpace(body);
    } else if (!_pendingRemoveBodies.contains(body)) {
        _pendingRemoveBodies.pushBack(body);
    }
}

void PhysicsWorld::addBodyToSpace(PhysicsBody* body)
{
    // A disabled body is dropped from the queue without entering the space, though it stays in
    // _bodies with its _world set.
    if (!body->isEnabled()) {
        return;
    }
    // The library asserts when a body is added to a space twice, so membership is tested first.
    // placeShape makes the same kind of test for each simulation shape.
    if (!cpSpaceContainsBody(_space, body->_cpBody)) {
        cpSpaceAddBody(_space, body->_cpBody);
    }
    for (PhysicsShape* shape : body->_shapes) {
        addShape(shape);
    }
}

void PhysicsWorld::removeBodyFromSpace(PhysicsBody* body)
{
    for (PhysicsShape* shape : body->_shapes) {
        removeShape(shape);
    }
    if (cpSpaceContainsBody(_space, body->_cpBody)) {
        cpSpaceRemoveBody(_space, body->_cpBody);
    }
}

void PhysicsWorld::addShape(PhysicsShape* shape)
{
    placeShape(shape, true);
}

void PhysicsWorld::removeShape(PhysicsShape* shape)
{
    placeShape(shape, false);
}

void PhysicsWorld::placeShape(PhysicsShape* shape, bool inSpace)
{
    if (!shape) {
        return;
    }
    // The wish to add or remove is not passed on. When the step ends, settleShapeAfterStep decides
    // from the body the shape has by then, so the last state during the step counts.
    if (isLocked()) {
        settleShapeAfterStep(shape);
        return;
    }
    for (cpShape* cps : shape->_cpShapes) {
        if (inSpace && !cpShapeGetSpace(cps)) {
            cpSpaceAddShape(_space, cps);
        } else if (!inSpace && cpSpaceContainsShape(_space, cps)) {
            cpSpaceRemoveShape(_space, cps);
        }
    }
}

void PhysicsWorld::settleShapeAfterStep(PhysicsShape* shape)
{
    // The space takes and gives shapes only between steps: once this one
    // ends, the shape is put where its body is by then.
    auto settle = [](cpSpace* space, void* key, void*) {
        auto* shape = static_cast<PhysicsShape*>(key);
        PhysicsBody* body = shape->getBody();
        // The shape belongs in the space only if its body is there too. Without a body it goes to
        // the shared static body and stays outside.
        const bool wanted = body && cpBodyGetSpace(body->getCPBody()) == space;
        cpBody* target = body ? body->getCPBody() : PhysicsShape::sharedStaticBody();
        for (cpShape* cps : shape->_cpShapes) {
            // The library lets a simulation shape change its body only while it is in no space. A
            // shape on the wrong body is therefore taken out, given its target and put back if
            // wanted, and one that is already right is left alone.
            if (cpShapeGetSpace(cps) == space && (!wanted || cpShapeGetBody(cps) != target)) {
                cpSpaceRemoveShape(space, cps);
            }
            if (!cpShapeGetSpace(cps)) {
                cpShapeSetBody(cps, target);
                if (wanted) {
                    cpSpaceAddShape(space, cps);
                }
            }
        }
        shape->release();
    };
    // The shape is the key, and the library accepts one callback per key and step, returning false
    // for a repeat. Only the accepted call retains the shape, which matches the single release in
    // the callback and keeps the shape alive until then.
    if (cpSpaceAddPostStepCallback(_space, settle, shape, nullptr)) {
        shape->retain();
    }
}

void PhysicsWorld::applyPendingBodies()
{
    if (isLocked()) {
        return;
    }
    // The queues are moved into locals before the walk, so anything queued meanwhile lands in the
    // emptied members and waits for the next round. The locals also hold their references until
    // the bodies have been dealt with.
    Vector<PhysicsBody*> adding(std::move(_pendingAddBodies));
    _pendingAddBodies.clear();
    for (PhysicsBody* body : adding) {
        addBodyToSpace(body);
    }
    Vector<PhysicsBody*> removing(std::move(_pendingRemoveBodies));
    _pendingRemoveBodies.clear();
    for (PhysicsBody* body : removing) {
        removeBodyFromSpace(body);
    }
}

void PhysicsWorld::applyPendingBodiesIfAny()
{
    if (!_pendingAddBodies.empty() || !_pendingRemoveBodies.empty()) {
        applyPendingBodies();
    }
}

// Joints

void PhysicsWorld::addJoint(PhysicsJoint* joint)
{
    if (!joint) {
        return;
    }
    joint->_world = this;
    // A joint waiting to be removed still has its constraints in the space, so cancelling the
    // removal brings it back without building them again.
    auto pendingRemove = std::find(_pendingRemoveJoints.begin(), _pendingRemoveJoints.end(), joint);
    if (pendingRemove != _pendingRemoveJoints.end()) {
        _pendingRemoveJoints.erase(pendingRemove);
        return;
    }
    if (std::find(_pendingAddJoints.begin(), _pendingAddJoints.end(), joint) == _pendingAddJoints.end()) {
        // The joint is only queued here. Its constraints are set up by applyPendingJoints, after
        // the bodies have received their nodes' transforms.
        _pendingAddJoints.push_back(joint);
    }
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy)
{
    if (!joint || (destroy && joint->_world != this)) {
        return;
    }
    // The mark is stored in the joint because the removal may happen after the step, when
    // removeJointNow can no longer see this call's argument.
    joint->_destroyMark = destroy;
    bool wasPending = false;
    auto pendingAdd = std::find(_pendingAddJoints.begin(), _pendingAddJoints.end(), joint);
    if (pendingAdd != _pendingAddJoints.end()) {
        _pendingAddJoints.erase(pendingAdd);
        wasPending = true;
    }
    // In an unlocked space the joint goes at once. In a locked one, a joint already in the space
    // is queued, while one that was still waiting to enter has no constraints there and needs no
    // second wait.
    if (!isLocked()) {
        removeJointNow(joint);
    } else if (!wasPending && std::find(_pendingRemoveJoints.begin(), _pendingRemoveJoints.end(), joint) ==
                                  _pendingRemoveJoints.end()) {
        _pendingRemoveJoints.push_back(joint);
    } else if (wasPending && destroy) {
        // Never in the space: nothing to wait for.
        removeJointNow(joint);
    }
}

void PhysicsWorld::removeAllJoints(bool destroy)
{
    // Those still waiting to enter belong to the world as well.
    std::vector<PhysicsJoint*> all(_joints);
    // The combined copy is needed because removeJoint erases from both lists. Joints already
    // queued for removal are still in _joints, so their destroy mark is overwritten by this call
    // too.
    all.insert(all.end(), _pendingAddJoints.begin(), _pendingAddJoints.end());
    for (PhysicsJoint* joint : all) {
        removeJoint(joint, destroy);
    }
}

void PhysicsWorld::removeJointNow(PhysicsJoint* joint)
{
    // The constraints leave the space first, then the world's list and both bodies drop the joint,
    // and only then may it be deleted. Deleting earlier would leave dangling pointers in those
    // lists. After this call a joint marked for destruction must not be used.
    for (cpConstraint* constraint : joint->_cpConstraints) {
        if (cpSpaceContainsConstraint(_space, constraint)) {
            cpSpaceRemoveConstraint(_space, constraint);
        }
    }
    auto it = std::find(_joints.begin(), _joints.end(), joint);
    if (it != _joints.end()) {
        _joints.erase(it);
    }
    joint->_world = nullptr;
    joint->_enable = false;
    if (joint->_bodyA) {
        joint->_bodyA->removeJoint(joint);
    }
    if (joint->_bodyB) {
        joint->_bodyB->removeJoint(joint);
    }
    if (joint->_destroyMark) {
        delete joint;
    }
}

void PhysicsWorld::forgetJoint(PhysicsJoint* joint)
{
    // The joint is dropped from every list of the world, but it is not deleted and its bodies are
    // not told. The library refuses to remove constraints from a locked space, so this must not
    // run during a step for a joint that still has some there.
    for (std::vector<PhysicsJoint*>* list : {&_joints, &_pendingAddJoints, &_pendingRemoveJoints}) {
        list->erase(std::remove(list->begin(), list->end(), joint), list->end());
    }
    for (cpConstraint* constraint : joint->_cpConstraints) {
        if (cpSpaceContainsConstraint(_space, constraint)) {
            cpSpaceRemoveConstraint(_space, constraint);
        }
    }
}

void PhysicsWorld::applyPendingJoints()
{
    if (isLocked()) {
        return;
    }
    std::vector<PhysicsJoint*> adding;
    // Swapping empties the member first, so a joint queued while this loop runs waits for the next
    // update and does not disturb the walk.
    adding.swap(_pendingAddJoints);
    for (PhysicsJoint* joint : adding) {
        joint->_world = this;
        if (joint->initJoint()) {
            _joints.push_back(joint);
            // In the space it is on: setEnable(false) takes it out again.
            joint->_enable = true;
            // A joint coming back after leaving is known to its bodies again.
            for (PhysicsBody* body : {joint->_bodyA, joint->_bodyB}) {
                // The search keeps a body from listing the joint twice, also when both ends are
                // the same body.
                if (body && std::find(body->_joints.begin(), body->_joints.end(), joint) == body->_joints.end()) {
                    body->_joints.push_back(joint);
                }
            }
        } else {
            // A joint that cannot be initialised is deleted here, after both bodies have dropped
            // it. A pointer kept since addJoint can therefore go stale during the next update.
            for (PhysicsBody* body : {joint->_bodyA, joint->_bodyB}) {
                if (body) {
                    body->removeJoint(joint);
                }
            }
            delete joint;
        }
    }
    std::vector<PhysicsJoint*> removing;
    removing.swap(_pendingRemoveJoints);
    for (PhysicsJoint* joint : removing) {
        removeJointNow(joint);
    }
}

// Settings

void PhysicsWorld::setGravity(const Vec2& gravity)
{
    // A refused value leaves both the stored gravity and the space's own as they were.
    if (refusedNotFinite("PhysicsWorld::setGravity", gravity)) {
        return;
    }
    _gravity = gravity;
    cpSpaceSetGravity(_space, toCp(gravity));
}

void PhysicsWorld::setSpeed(float speed)
{
    if (refusedNotFinite("PhysicsWorld::setSpeed", speed)) {
        return;
    }
    // The speed scales automatic updates only, since step passes its delta on unscaled. At 0 the
    // automatic steps have no length, and negative values are ignored.
    if (speed >= 0.0f) {
        _speed = speed;
    }
}

void PhysicsWorld::setUpdateRate(int rate)
{
    // This is the number of updates gathered into one round of stepping: at 3, two updates only
    // add up their time and the third simulates all of it. It has no effect while a fixed rate is
    // set.
    if (rate > 0) {
        _updateRate = rate;
    }
}

void PhysicsWorld::setSubsteps(int steps)
{
    if (steps < 1) {
        return;
    }
    _substeps = steps;
    // Splitting an update into several steps and skipping updates are opposite aims, so asking for
    // more than one substep sets the update rate back to 1. A later setUpdateRate can still raise
    // it.
    if (steps != 1) {
        _updateRate = 1;
    }
}

void PhysicsWorld::setFixedUpdateRate(int updatesPerSecond)
{
    // Once set, the fixed rate takes precedence over the update rate and the substeps. Zero is
    // ignored, so this setter cannot switch it off again.
    if (updatesPerSecond > 0) {
        _fixedUpdateRate = updatesPerSecond;
    }
}

void PhysicsWorld::setDebugDrawMask(int mask)
{
    if (mask == 0 && _debugDrawNode) {
        // The world's own reference keeps the node alive while it leaves its parent. Clearing the
        // pointer lets debugDraw make a new node when a mask is set again.
        _debugDrawNode->removeFromParent();
        _debugDrawNode->release();
        _debugDrawNode = nullptr;
    }
    _debugDrawMask = mask;
}

void PhysicsWorld::step(float delta)
{
    if (refusedNotFinite("PhysicsWorld::step", delta)) {
        return;
    }
    // Manual stepping works only with automatic stepping off; otherwise the same time would be
    // simulated by both.
    if (_autoStep) {
        return;
    }
    update(delta, true);
}

// Queries

template <typename Func, typename... Values>
bool PhysicsWorld::startQuery(const char* call, const Func& func, const Values&... values)
{
    // An empty callback or a value that is not finite ends the query before it reaches the space.
    // Otherwise waiting bodies are applied first, so one added just before the query can be found,
    // unless the space is locked.
    if (refusedNotFinite(call, values...) || !func) {
        return false;
    }
    applyPendingBodiesIfAny();
    return true;
}

void PhysicsWorld::rayCast(const PhysicsQueryRayCallbackFunc& func, const Vec2& point1, const Vec2& point2, void* data)
{
    if (!startQuery("PhysicsWorld::rayCast", func, point1, point2)) {
        return;
    }
    // The context lives on the stack and points at the caller's function, which is enough because
    // the library calls back before the query returns. Hits come in no order of distance, so a
    // caller wanting the nearest has to compare fractions.
    PhysicsWorldCallbacks::QueryContext context{this, data, nullptr, &func, point1, point2, false};
    cpSpaceSegmentQuery(_space, toCp(point1), toCp(point2), 0.0, physics_detail::allPassFilter(),
                        PhysicsWorldCallbacks::rayHit, &context);
}

void PhysicsWorld::queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data)
{
    if (!startQuery("PhysicsWorld::queryRect", func, rect)) {
        return;
    }
    PhysicsWorldCallbacks::QueryContext context{this, data, &func, nullptr, Vec2::ZERO, Vec2::ZERO, false};
    // The library wants left, bottom, right and top instead of a size: a rectangle at (10, 20)
    // measuring 30 by 40 becomes 10, 20, 40, 60.
    const cpBB box =
        cpBBNew(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height);
    cpSpaceBBQuery(_space, box, physics_detail::allPassFilter(), PhysicsWorldCallbacks::rectHit, &context);
}

void PhysicsWorld::queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data)
{
    if (!startQuery("PhysicsWorld::queryPoint", func, point)) {
        return;
    }
    PhysicsWorldCallbacks::QueryContext context{this, data, &func, nullptr, Vec2::ZERO, Vec2::ZERO, false};
    // The maximum distance is 0 and distances inside a shape are negative, so only shapes that
    // contain the point are reported, not ones merely near it.
    cpSpacePointQuery(_space, toCp(point), 0.0, physics_detail::allPassFilter(), PhysicsWorldCallbacks::pointHit,
                      &context);
}

Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const
{
    if (refusedNotFinite("PhysicsWorld::getShapes", point)) {
        return {};
    }
    Vector<PhysicsShape*> shapes;
    // Unlike queryPoint, this const method does not apply waiting bodies, so a body added since
    // the last update is not found yet.
    cpSpacePointQuery(_space, toCp(point), 0.0, physics_detail::allPassFilter(), PhysicsWorldCallbacks::collectShape,
                      &shapes);
    return shapes;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) const
{
    if (refusedNotFinite("PhysicsWorld::getShape", point)) {
        return nullptr;
    }
    // Where several shapes contain the point, the library picks the one with the smallest signed
    // distance, which is the one the point lies deepest in. Waiting bodies are not applied here
    // either.
    cpShape* shape = cpSpacePointQueryNearest(_space, toCp(point), 0.0, physics_detail::allPassFilter(), nullptr);
    return PhysicsShape::fromCPShape(shape);
}

// Stepping

void PhysicsWorld::update(float delta, bool userCall)
{
    // Waiting bodies come first so that they are in the space for this update's steps. Joints
    // follow the tree walk, so that initJoint runs once the bodies have been given their nodes'
    // transforms.
    applyPendingBodiesIfAny();
    // The scene is the root of the synchronised tree.
    beforeSimulation(_scene, Mat4::IDENTITY, 1.0f, 1.0f, 0.0f);
    if (!_pendingAddJoints.empty() || !_pendingRemoveJoints.empty()) {
        applyPendingJoints();
    }
    // With a zero, tiny or negative delta the queues and the tree have still been brought up to
    // date, but no time is added, nothing is stepped and no results go back to the nodes.
    if (delta < FLT_EPSILON) {
        return;
    }
    if (userCall) {
        cpHastySpaceStep(_space, delta);
    } else {
        _updateTime += delta;
        if (_fixedUpdateRate) {
            const float step = 1.0f / static_cast<float>(_fixedUpdateRate);
            // Time that does not fill a step is carried over. At 60 updates per second, 0.04
            // seconds gives two steps of about 0.0167 and leaves about 0.0067 for the next update.
            // The speed changes the length of each step, not their number.
            while (_updateTime > step) {
                _updateTime -= step;
                cpHastySpaceStep(_space, step * _speed);
            }
        } else if (++_updateRateCount >= _updateRate) {
            // All the time gathered since the last round is shared among the substeps: 0.02
            // seconds at speed 1 with 4 substeps gives four steps of 0.005, each followed by an
            // update of every body with the same dt.
            const float dt = _updateTime * _speed / static_cast<float>(_substeps);
            for (int i = 0; i < _substeps; ++i) {
                cpHastySpaceStep(_space, dt);
                for (PhysicsBody* body : _bodies) {
                    body->update(dt);
                }
            }
            _updateRateCount = 0;
            _updateTime = 0.0f;
        }
    }
    if (_debugDrawMask != DEBUGDRAW_NONE) {
        debugDraw();
    }
    // The nodes are written back even when this update only gathered time and took no step.
    afterSimulation(_scene, Mat4::IDENTITY, 0.0f);
}

void PhysicsWorld::beforeSimulation(Node* node, const Mat4& parentToWorld, float parentScaleX, float parentScaleY,
                                    float parentRotation)
{
    if (!node) {
        return;
    }
    // Scales multiply and rotations add on the way down: a node scaled 3 and turned 15 under one
    // scaled 2 and turned 30 hands its body 6 and 45. Parents are handled before their children,
    // which need these totals.
    const float scaleX = parentScaleX * node->getScaleX();
    const float scaleY = parentScaleY * node->getScaleY();
    const float rotation = parentRotation + node->getRotation();
    const Mat4 nodeToWorld = parentToWorld * node->getNodeToParentTransform();
    if (PhysicsBody* body = bodyOf(node)) {
        body->beforeSimulation(parentToWorld, nodeToWorld, scaleX, scaleY, rotation);
    }
    for (Node* child : node->getChildren()) {
        beforeSimulation(child, nodeToWorld, scaleX, scaleY, rotation);
    }
}

void PhysicsWorld::afterSimulation(Node* node, const Mat4& parentToWorld, float parentRotation)
{
    if (!node) {
        return;
    }
    const Mat4 nodeToWorld = parentToWorld * node->getNodeToParentTransform();
    const float rotation = node->getRotation() + parentRotation;
    if (PhysicsBody* body = bodyOf(node)) {
        // The body gets its parent's transform and rotation because a node's position and rotation
        // are expressed in its parent's space.
        body->afterSimulation(parentToWorld, parentRotation);
    }
    for (Node* child : node->getChildren()) {
        afterSimulation(child, nodeToWorld, rotation);
    }
}

// Contacts

bool PhysicsWorld::collisionBeginCallback(PhysicsContact& contact)
{
    PhysicsShape* shapeA = contact.getShapeA();
    PhysicsShape* shapeB = contact.getShapeB();
    PhysicsBody* bodyA = shapeA->getBody();
    PhysicsBody* bodyB = shapeB->getBody();

    // Bodies joined without collision never touch.
    if (bodyA) {
        for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(bodyA->_joints)) {
            // Only joints already at work in the space count, so one still waiting to enter does
            // not keep its bodies apart. Searching one body is enough, as applyPendingJoints lists
            // a joint with both.
            if (std::find(_joints.begin(), _joints.end(), joint) == _joints.end() || joint->isCollisionEnabled()) {
                continue;
            }
            PhysicsBody* other = joint->getBodyA() == bodyA ? joint->getBodyB() : joint->getBodyA();
            if (other == bodyB) {
                // Returning false makes the library ignore the pair until it parts. Separate is
                // still called then, and switching notification off keeps that event silent as
                // well.
                contact.setNotificationEnable(false);
                return false;
            }
        }
    }

    const int categoryA = shapeA->getCategoryBitmask();
    const int categoryB = shapeB->getCategoryBitmask();
    // Both directions must match. With categories 1 and 2, test masks 2 and 1 notify, but if
    // either mask is 0 neither side is told. The setting stays with the contact until the shapes
    // part and does not affect whether they collide.
    if ((categoryA & shapeB->getContactTestBitmask()) == 0 || (shapeA->getContactTestBitmask() & categoryB) == 0) {
        contact.setNotificationEnable(false);
    }

    bool collides;
    // A shared non-zero group overrides the masks, while groups 2 and 3 count as different and
    // fall through to them. There both directions must match again: category 2 against a collision
    // mask of 1 gives 0, so the pair passes through whatever the other side allows.
    if (shapeA->getGroup() != 0 && shapeA->getGroup() == shapeB->getGroup()) {
        collides = shapeA->getGroup() > 0;
    } else {
        collides = (categoryA & shapeB->getCollisionBitmask()) != 0 && (categoryB & shapeA->getCollisionBitmask()) != 0;
    }

    // The event goes out even when the groups or masks rule the collision out, so listeners can
    // follow shapes that merely overlap. Their result can veto a collision but cannot force one,
    // since both conditions must hold.
    notifyContact(this, _eventDispatcher, contact, PhysicsContact::EventCode::BEGIN);
    const bool result = contact.resetResult();
    return collides && result;
}

bool PhysicsWorld::collisionPreSolveCallback(PhysicsContact& contact)
{
    // When no listener was asked, the contact is solved as usual. A false result from a listener
    // makes the library skip the pair for this step only, and the question comes again on the
    // next.
    if (!notifyContact(this, _eventDispatcher, contact, PhysicsContact::EventCode::PRESOLVE)) {
        return true;
    }
    return contact.resetResult();
}

void PhysicsWorld::collisionPostSolveCallback(PhysicsContact& contact)
{
    notifyContact(this, _eventDispatcher, contact, PhysicsContact::EventCode::POSTSOLVE);
}

void PhysicsWorld::collisionSeparateCallback(PhysicsContact& contact)
{
    notifyContact(this, _eventDispatcher, contact, PhysicsContact::EventCode::SEPARATE);
}

// Debug drawing

void PhysicsWorld::debugDraw()
{
    // The node is made on first use and retained, so it outlives the scene it is added to until
    // the mask is cleared or the world is destroyed.
    if (!_debugDrawNode) {
        _debugDrawNode = DrawNode::create(2.0f);
        _debugDrawNode->retain();
        if (Scene* running = Director::getInstance()->getRunningScene()) {
            running->addChild(_debugDrawNode);
        }
    }
    // Each drawing starts from an empty node; otherwise the outlines of earlier updates would pile
    // up.
    _debugDrawNode->clear();
    cpSpaceDebugDrawOptions options{};
    options.drawCircle = PhysicsWorldCallbacks::drawCircle;
    options.drawSegment = PhysicsWorldCallbacks::drawSegment;
    options.drawFatSegment = PhysicsWorldCallbacks::drawFatSegment;
    options.drawPolygon = PhysicsWorldCallbacks::drawPolygon;
    options.drawDot = PhysicsWorldCallbacks::drawDot;
    // The mask is passed to the library unchanged, so its bits must agree with the library's own
    // debug drawing flags.
    options.flags = static_cast<cpSpaceDebugDrawFlags>(_debugDrawMask);
    options.shapeOutlineColor = PhysicsWorldCallbacks::kOutline;
    options.colorForShape = PhysicsWorldCallbacks::colorForShape;
    options.constraintColor = {0.0f, 0.75f, 0.0f, 1.0f};
    options.collisionPointColor = {0.0f, 0.0f, 1.0f, 1.0f};
    options.data = _debugDrawNode;
    cpSpaceDebugDraw(_space, &options);
}

} // namespace fw

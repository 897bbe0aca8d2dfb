/*
 * Brings the touch of two shapes from the Chipmunk simulation to game callbacks and carries their
 * answers back. A PhysicsContact holds the two shapes, the arbiter and snapshots of the touching
 * points. A listener catches it by event name, picks the stage's callback in onEvent(), asks
 * hitTest() whether the pair concerns it, and leaves the answer to a begin or pre-solve in the
 * contact through setResult(). The arbiter has to be set before solver settings are read or
 * written, since those calls pass it straight to the library.
 */
#include "physics/PhysicsContact.h"

#include <new>

#include "base/fwCreate.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsHelper.h"
#include "physics/PhysicsShape.h"

namespace fw {

using physics_detail::refusedNotFinite;
using physics_detail::toCp;
using physics_detail::toVec2;

// Contact

PhysicsContact::PhysicsContact(PhysicsShape* a, PhysicsShape* b) : EventCustom(EVENT_NAME), _shapeA(a), _shapeB(b)
{
}

// Also answers null when memory runs out, since this allocation does not throw.
PhysicsContact* PhysicsContact::construct(PhysicsShape* a, PhysicsShape* b)
{
    if (!a || !b) {
        return nullptr;
    }
    return new (std::nothrow) PhysicsContact(a, b);
}

PhysicsContact::~PhysicsContact()
{
    delete _contactData;
    delete _preContactData;
}

// Keeps two snapshots: the latest becomes the previous one and the older is deleted. After a third
// call the previous snapshot is the second and the first is gone, so a pointer to a snapshot must
// not be held across calls. Without an arbiter both stay as they were.
void PhysicsContact::generateContactData()
{
    if (!_contactInfo) {
        return;
    }
    delete _preContactData;
    _preContactData = _contactData;
    auto* data = new PhysicsContactData();
    data->count = cpArbiterGetCount(_contactInfo);
    // With a count of 6, points 0 to 3 are stored while count stays 6.
    for (int i = 0; i < data->count && i < PhysicsContactData::POINT_MAX; ++i) {
        data->points[i] = toVec2(cpArbiterGetPointA(_contactInfo, i));
    }
    data->normal = data->count > 0 ? toVec2(cpArbiterGetNormal(_contactInfo)) : Vec2::ZERO;
    _contactData = data;
}

// Solver settings

float PhysicsContactSolve::getRestitution() const
{
    // Read from the arbiter on the spot, so a value one listener set in pre-solve is what the next
    // listener gets.
    return static_cast<float>(cpArbiterGetRestitution(_contactInfo));
}

float PhysicsContactSolve::getFriction() const
{
    return static_cast<float>(cpArbiterGetFriction(_contactInfo));
}

Vec2 PhysicsContactSolve::getSurfaceVelocity() const
{
    return toVec2(cpArbiterGetSurfaceVelocity(_contactInfo));
}

void PhysicsContactPreSolve::setRestitution(float restitution)
{
    // A NaN or infinity would spread through the solver into the speeds of the bodies.
    if (refusedNotFinite("PhysicsContactPreSolve::setRestitution", restitution)) {
        return;
    }
    cpArbiterSetRestitution(_contactInfo, restitution);
}

void PhysicsContactPreSolve::setFriction(float friction)
{
    if (refusedNotFinite("PhysicsContactPreSolve::setFriction", friction)) {
        return;
    }
    cpArbiterSetFriction(_contactInfo, friction);
}

void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity)
{
    if (refusedNotFinite("PhysicsContactPreSolve::setSurfaceVelocity", velocity)) {
        return;
    }
    cpArbiterSetSurfaceVelocity(_contactInfo, toCp(velocity));
}

void PhysicsContactPreSolve::ignore()
{
    cpArbiterIgnore(_contactInfo);
}

// Listeners

namespace {

// Setup runs only once the listener has its event handler, and fills in the filter fields before
// the caller receives the listener.
template <typename T, typename Setup>
T* createListener(Setup&& setup)
{
    return createInitialized<T>([&](T* listener) {
        if (!listener->initListener()) {
            return false;
        }
        setup(listener);
        return true;
    });
}

} // namespace

EventListenerPhysicsContact* EventListenerPhysicsContact::create()
{
    return createListener<EventListenerPhysicsContact>([](EventListenerPhysicsContact*) {});
}

// The handler is bound to this very object. That is why a clone is built through create(), which
// binds its own handler, and then given the callbacks alone.
bool EventListenerPhysicsContact::initListener()
{
    return EventListenerCustom::init(PhysicsContact::EVENT_NAME, [this](EventCustom* event) { onEvent(event); });
}

bool EventListenerPhysicsContact::checkAvailable()
{
    return onContactBegin || onContactPreSolve || onContactPostSolve || onContactSeparate;
}

bool EventListenerPhysicsContact::hitTest(PhysicsShape*, PhysicsShape*)
{
    return true;
}

void EventListenerPhysicsContact::copyCallbacksTo(EventListenerPhysicsContact* other) const
{
    other->onContactBegin = onContactBegin;
    other->onContactPreSolve = onContactPreSolve;
    other->onContactPostSolve = onContactPostSolve;
    other->onContactSeparate = onContactSeparate;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::clone()
{
    EventListenerPhysicsContact* copy = create();
    if (copy) {
        copyCallbacksTo(copy);
    }
    return copy;
}

void EventListenerPhysicsContact::onEvent(EventCustom* event)
{
    // Custom events are matched by name, so an event of another type could arrive under this one;
    // it is dropped.
    auto* contact = dynamic_cast<PhysicsContact*>(event);
    if (!contact) {
        return;
    }
    PhysicsShape* a = contact->getShapeA();
    PhysicsShape* b = contact->getShapeB();
    switch (contact->getEventCode()) {
    case PhysicsContact::EventCode::BEGIN: {
        // The answer is written even when the callback is unset or the pair does not match. If one
        // listener answers false and a later one filters the pair out, the later true stands.
        bool result = true;
        if (onContactBegin && hitTest(a, b)) {
            // Taken only for a listener that will be called, and before the call, so that the
            // callback finds fresh points.
            contact->generateContactData();
            result = onContactBegin(*contact);
        }
        contact->setResult(result);
        break;
    }
    case PhysicsContact::EventCode::PRESOLVE: {
        bool result = true;
        if (onContactPreSolve && hitTest(a, b)) {
            // A wrapper that lives only for this call; the callback must not keep a reference to
            // it.
            PhysicsContactPreSolve solve(contact->getContactInfo());
            contact->generateContactData();
            result = onContactPreSolve(*contact, solve);
        }
        contact->setResult(result);
        break;
    }
    case PhysicsContact::EventCode::POSTSOLVE:
        // The solver has already run, so there is no answer to store, and the points stay those of
        // the last snapshot.
        if (onContactPostSolve && hitTest(a, b)) {
            const PhysicsContactPostSolve solve(contact->getContactInfo());
            onContactPostSolve(*contact, solve);
        }
        break;
    case PhysicsContact::EventCode::SEPARATE:
        if (onContactSeparate && hitTest(a, b)) {
            onContactSeparate(*contact);
        }
        break;
    // A contact whose stage was not set reaches no callback.
    case PhysicsContact::EventCode::NONE:
        break;
    }
}

namespace {

// Whether {x, y} is {a, b}, in either order.
template <typename T>
bool samePair(const T* x, const T* y, const T* a, const T* b)
{
    return (x == a && y == b) || (x == b && y == a);
}

} // namespace

template <typename Derived, typename Member>
Derived* EventListenerPhysicsContactWithPair<Derived, Member>::create(Member* a, Member* b)
{
    return createListener<Derived>([&](Derived* listener) {
        listener->_a = a;
        listener->_b = b;
    });
}

// The body of create() is visible only in this source, so each pair listener needs its
// instantiation here, matching the extern declaration in the header.
template class EventListenerPhysicsContactWithPair<EventListenerPhysicsContactWithBodies, PhysicsBody>;
template class EventListenerPhysicsContactWithPair<EventListenerPhysicsContactWithShapes, PhysicsShape>;

bool EventListenerPhysicsContactWithBodies::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB)
{
    // A script may ask about no shape at all.
    if (!shapeA || !shapeB) {
        return false;
    }
    return samePair(shapeA->getBody(), shapeB->getBody(), _a, _b);
}

// Needs no null check, because the shapes are only compared and not dereferenced.
bool EventListenerPhysicsContactWithShapes::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB)
{
    return samePair(shapeA, shapeB, _a, _b);
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::create(int group)
{
    return createListener<EventListenerPhysicsContactWithGroup>(
        [&](EventListenerPhysicsContactWithGroup* l) { l->_group = group; });
}

bool EventListenerPhysicsContactWithGroup::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB)
{
    if (!shapeA || !shapeB) {
        return false;
    }
    // One member is enough: with _group 3, a pair from groups 3 and 0 matches.
    return shapeA->getGroup() == _group || shapeB->getGroup() == _group;
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::clone()
{
    return withCallbacksCopied(create(_group));
}

} // namespace fw

// One touching pair of 2D shapes, from their first touch to their parting,
// and the event the world sends at each stage of it ("PhysicsContactEvent" on
// the scene's event dispatcher). The contact listeners hear those events and
// decide, by their answers, whether the pair collides.
#pragma once

#include <functional>

#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "math/Vec2.h"
#include "physics/PhysicsContactData.h"

struct cpArbiter;

namespace fw {

class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;

class PhysicsContact : public EventCustom {
public:
    static constexpr const char* EVENT_NAME = "PhysicsContactEvent";

    enum class EventCode { NONE = 0, BEGIN = 1, PRESOLVE = 2, POSTSOLVE = 3, SEPARATE = 4 };

    // Null when either shape is null.
    static PhysicsContact* construct(PhysicsShape* a, PhysicsShape* b);
    ~PhysicsContact() override;

    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    EventCode getEventCode() const { return _eventCode; }
    // The points of the latest begin or pre-solve, and of the one before.
    const PhysicsContactData* getContactData() const { return _contactData; }
    const PhysicsContactData* getPreContactData() const { return _preContactData; }

    // For the world and the listeners.
    void setEventCode(EventCode code) { _eventCode = code; }
    void setWorld(PhysicsWorld* world) { _world = world; }
    PhysicsWorld* getWorld() const { return _world; }
    bool isNotificationEnabled() const { return _notificationEnable; }
    void setNotificationEnable(bool enable) { _notificationEnable = enable; }
    void setResult(bool result) { _result = result; }
    // The listeners' answer, made true again for the next dispatch.
    bool resetResult()
    {
        const bool result = _result;
        _result = true;
        return result;
    }
    void setContactInfo(cpArbiter* arbiter) { _contactInfo = arbiter; }
    cpArbiter* getContactInfo() const { return _contactInfo; }
    // Reads the pair's current points from the library.
    void generateContactData();

private:
    PhysicsContact(PhysicsShape* a, PhysicsShape* b);

    PhysicsWorld* _world = nullptr;
    PhysicsShape* _shapeA = nullptr;
    PhysicsShape* _shapeB = nullptr;
    EventCode _eventCode = EventCode::NONE;
    bool _notificationEnable = true;
    bool _result = true;
    cpArbiter* _contactInfo = nullptr;
    PhysicsContactData* _contactData = nullptr;
    PhysicsContactData* _preContactData = nullptr;
};

// The pair's solver settings as the current step has them.
class PhysicsContactSolve {
public:
    explicit PhysicsContactSolve(cpArbiter* arbiter) : _contactInfo(arbiter) {}
    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;

protected:
    cpArbiter* _contactInfo;
};

// Before the solver runs the settings are open to change for the step.
class PhysicsContactPreSolve : public PhysicsContactSolve {
public:
    using PhysicsContactSolve::PhysicsContactSolve;
    void setRestitution(float restitution);
    void setFriction(float friction);
    void setSurfaceVelocity(const Vec2& velocity);
    // The pair is ignored until it separates.
    void ignore();
};

// After the solver ran they can only be read.
class PhysicsContactPostSolve : public PhysicsContactSolve {
public:
    using PhysicsContactSolve::PhysicsContactSolve;
};

// Hears the contact events. An unset callback counts as "collide"; with
// several listeners the last one the dispatcher calls decides.
class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();

    bool checkAvailable() override;
    EventListenerPhysicsContact* clone() override;
    // Whether this listener is about the pair.
    virtual bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB);

    std::function<bool(PhysicsContact& contact)> onContactBegin;
    std::function<bool(PhysicsContact& contact, PhysicsContactPreSolve& solve)> onContactPreSolve;
    std::function<void(PhysicsContact& contact, const PhysicsContactPostSolve& solve)> onContactPostSolve;
    std::function<void(PhysicsContact& contact)> onContactSeparate;

    // Registers for the contact event; used by the create functions.
    bool initListener();

protected:
    void onEvent(EventCustom* event);
    // The four callbacks of this listener, into another one.
    void copyCallbacksTo(EventListenerPhysicsContact* other) const;
    // copy, given this listener's callbacks: what clone() answers. A null copy
    // stays null.
    template <typename Listener>
    Listener* withCallbacksCopied(Listener* copy) const
    {
        if (copy) {
            copyCallbacksTo(copy);
        }
        return copy;
    }
};

// A listener about one pair of members (bodies or shapes) in either order;
// Derived's hitTest says what of a contact's shapes is compared with them.
template <typename Derived, typename Member>
class EventListenerPhysicsContactWithPair : public EventListenerPhysicsContact {
public:
    static Derived* create(Member* a, Member* b);
    // (A copy is a Derived; Derived is not complete here to say so.)
    EventListenerPhysicsContactWithPair* clone() override { return withCallbacksCopied(create(_a, _b)); }

protected:
    Member* _a = nullptr;
    Member* _b = nullptr;
};

class EventListenerPhysicsContactWithBodies
    : public EventListenerPhysicsContactWithPair<EventListenerPhysicsContactWithBodies, PhysicsBody> {
public:
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
};

class EventListenerPhysicsContactWithShapes
    : public EventListenerPhysicsContactWithPair<EventListenerPhysicsContactWithShapes, PhysicsShape> {
public:
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
};

extern template class EventListenerPhysicsContactWithPair<EventListenerPhysicsContactWithBodies, PhysicsBody>;
extern template class EventListenerPhysicsContactWithPair<EventListenerPhysicsContactWithShapes, PhysicsShape>;

class EventListenerPhysicsContactWithGroup : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithGroup* create(int group);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithGroup* clone() override;

protected:
    int _group = 0;
};

} // namespace fw

// The base of the particle effect's observers: watches a technique's
// particles (or the technique as a whole) each frame and, when its
// condition holds, runs its event handlers. The base decides when the
// condition is tested: the enabled switch, a particle type filter, an
// observation interval and observing until the first event of a run; each
// type supplies the condition.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "math/Vec3.h"

namespace fw {

class PAEventHandler;
class PAParticleSystem3D;

class PAObserver : public Ref {
public:
    // Releases every event handler.
    ~PAObserver() override;

    virtual bool isEnabled() const { return _enabled; }
    // The first call ever also records the state every start restores.
    virtual void setEnabled(bool enabled);
    // Re-arms the observer and restores the first enabled state.
    virtual void handleSystemStart();
    virtual void handleSystemStop() {}
    // Also rescales every event handler.
    virtual void handleRescale(const Vec3& scale);
    // Runs the interval gate.
    virtual void preUpdateObserver(float deltaTime);
    virtual void updateObserver(PAParticle3D* particle, float deltaTime, bool firstParticle);
    virtual void postUpdateObserver(float deltaTime) {}
    virtual void firstParticleUpdate(PAParticle3D* particle, float deltaTime) {}
    // The type's condition; particle is null for a test of the whole
    // technique.
    virtual bool observe(PAParticle3D* particle, float deltaTime) = 0;
    // Copies the settings and a fresh copy of every event handler.
    virtual void copyAttributesTo(PAObserver* observer);
    // Tests the condition when the gates allow and runs the handlers when it
    // holds.
    virtual void handleObserve(PAParticle3D* particle, float deltaTime);
    virtual void handleEvent(PAParticle3D* particle, float deltaTime);

    // Retains the handler and makes this observer its parent; null is
    // ignored.
    void addEventHandler(PAEventHandler* handler);
    void destroyAllEventHandlers();
    const std::vector<PAEventHandler*>& getEventHandlers() const { return _eventHandlers; }

    void setParticleSystem(PAParticleSystem3D* system) { _particleSystem = system; }
    PAParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getObserverType() const { return _typeName; }
    void setObserverType(const std::string& typeName) { _typeName = typeName; }
    const Vec3& getObserverScale() const { return _observerScale; }
    // Seconds between tests; without one the condition is tested every
    // frame.
    void setObserveInterval(float interval);
    float getObserveInterval() const { return _observeInterval; }
    bool isObserveIntervalSet() const { return _observeIntervalSet; }
    void setObserveUntilEvent(bool untilEvent) { _observeUntilEvent = untilEvent; }
    bool isObserveUntilEvent() const { return _observeUntilEvent; }
    bool isEventHandlersExecuted() const { return _eventHandlersExecuted; }
    // Only records of this type are observed from now on.
    void setParticleTypeToObserve(PAParticle3D::ParticleType type);
    PAParticle3D::ParticleType getParticleTypeToObserve() const { return _particleTypeToObserve; }
    bool isParticleTypeToObserveSet() const { return _particleTypeToObserveSet; }

protected:
    PAObserver() = default;

    PAParticleSystem3D* _particleSystem = nullptr;
    std::string _typeName;
    std::string _name;
    bool _enabled = true;
    bool _initialEnabled = true;
    bool _initialEnabledSet = false;
    // The interval gate lets the condition be tested in this frame.
    bool _observe = true;
    bool _observeUntilEvent = false;
    bool _eventHandlersExecuted = false;
    Vec3 _observerScale{1.0f, 1.0f, 1.0f};
    PAParticle3D::ParticleType _particleTypeToObserve = PAParticle3D::VISUAL;
    bool _particleTypeToObserveSet = false;
    std::vector<PAEventHandler*> _eventHandlers;
    float _observeInterval = 0.05f;
    float _observeIntervalRemainder = 0.0f;
    bool _observeIntervalSet = false;
};

} // namespace fw

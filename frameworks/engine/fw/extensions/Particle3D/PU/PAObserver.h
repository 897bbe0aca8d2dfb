// The base of the particle effect's observers: watches a technique's
// particles each frame and, when its condition holds, runs its event
// handlers.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace fw {

class PAEventHandler;
class PAParticle3D;
class PAParticleSystem3D;

class PAObserver : public Ref {
public:
    // Releases every event handler.
    ~PAObserver() override;

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual void handleSystemStart() { setEnabled(_initialEnabled); }
    virtual void handleSystemStop() {}
    virtual void handleRescale(const Vec3& scale) { _observerScale = scale; }
    virtual void preUpdateObserver(float deltaTime) {}
    virtual void updateObserver(PAParticle3D* particle, float deltaTime, bool firstParticle) {}
    virtual void postUpdateObserver(float deltaTime) {}
    virtual void copyAttributesTo(PAObserver* observer);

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

protected:
    PAObserver() = default;

    PAParticleSystem3D* _particleSystem = nullptr;
    std::string _typeName;
    std::string _name;
    bool _enabled = true;
    bool _initialEnabled = true;
    Vec3 _observerScale{1.0f, 1.0f, 1.0f};
    std::vector<PAEventHandler*> _eventHandlers;
};

} // namespace fw

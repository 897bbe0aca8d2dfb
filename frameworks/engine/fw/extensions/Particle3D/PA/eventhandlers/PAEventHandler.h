// The base of an observer's event handlers: what happens to a technique or a
// particle when the observer's condition holds.
#pragma once

#include <string>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace fw {

class PAObserver;
class PAParticle3D;
class PAParticleSystem3D;

// Handlers are reference counted and belong to an observer, which retains them in addEventHandler
// and calls handle for each one in the order they were added.
class PAEventHandler : public Ref {
public:
    ~PAEventHandler() override = default;

    // The observer passes its own technique as system; particle is null when the condition was
    // tested for the technique as a whole.
    virtual void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) = 0;
    // Replaces the stored scale rather than multiplying it, so repeated calls don't accumulate.
    virtual void handleRescale(const Vec3& scale) { _eventHandlerScale = scale; }
    // An override must call this one too, or the copy loses its name and type.
    virtual void copyAttributesTo(PAEventHandler* handler)
    {
        handler->_name = _name;
        handler->_typeName = _typeName;
        handler->_parentObserver = _parentObserver;
        handler->_eventHandlerScale = _eventHandlerScale;
    }

    PAObserver* getParentObserver() const { return _parentObserver; }
    void setParentObserver(PAObserver* observer) { _parentObserver = observer; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getEventHandlerType() const { return _typeName; }
    void setEventHandlerType(const std::string& typeName) { _typeName = typeName; }

protected:
    PAEventHandler() = default;

    std::string _name;
    std::string _typeName;
    // Not retained: the observer already retains the handler, and a reference back would keep both
    // alive forever.
    PAObserver* _parentObserver = nullptr;
    Vec3 _eventHandlerScale{1.0f, 1.0f, 1.0f};
};

} // namespace fw

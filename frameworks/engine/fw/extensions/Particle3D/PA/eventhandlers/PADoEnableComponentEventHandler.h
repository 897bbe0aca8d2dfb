// Switches a named emitter, affector, observer or technique on or off.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"

namespace fw {

// Holds a target, as a kind and a name, and the state to give it. The state is set and not
// toggled, so repeated events with the same settings have the same effect.
class PADoEnableComponentEventHandler : public PAEventHandler {
public:
    static PADoEnableComponentEventHandler* create();

    void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) override;
    // The numbers are written out, so reordering the names does not change them.
    enum ComponentType : int32_t {
        TECHNIQUE_COMPONENT = 2,
        EMITTER_COMPONENT = 3,
        AFFECTOR_COMPONENT = 4,
        OBSERVER_COMPONENT = 5,
    };

    void copyAttributesTo(PAEventHandler* handler) override;

    const std::string& getComponentName() const { return _componentName; }
    void setComponentName(const std::string& name) { _componentName = name; }
    ComponentType getComponentType() const { return _componentType; }
    void setComponentType(ComponentType type) { _componentType = type; }
    bool isComponentEnabled() const { return _enable; }
    void setComponentEnabled(bool enable) { _enable = enable; }

protected:
    PADoEnableComponentEventHandler() = default;

    std::string _componentName;
    // Stays in force when a script gives a component word the translator does not know.
    ComponentType _componentType = EMITTER_COMPONENT;
    bool _enable = true;
};

} // namespace fw

/*
 * Sets the enabled state of one component, chosen by kind and name, when an event arrives.
 * Emitters, affectors and observers go through component_search, while techniques are looked for
 * among the parent's children. The particle and the elapsed time play no part, so the handler also
 * works for events that carry no particle. A name that matches nothing leaves everything as it
 * was.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandler.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PAComponentSearch.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PADoEnableComponentEventHandler* PADoEnableComponentEventHandler::create()
{
    return autoreleased(new (std::nothrow) PADoEnableComponentEventHandler());
}

void PADoEnableComponentEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    if (!system) {
        return;
    }
    switch (_componentType) {
    case TECHNIQUE_COMPONENT: {
        PAParticleSystem3D* parent = system->getParentParticleSystem();
        // A technique without a parent has no siblings to search, so the event is dropped.
        if (!parent) {
            return;
        }
        for (Node* child : parent->getChildren()) {
            auto* technique = dynamic_cast<PAParticleSystem3D*>(child);
            // Only the first technique of that name is switched. The handler's own technique is
            // not excluded, so it can switch itself.
            if (technique && technique->getName() == _componentName) {
                technique->setEnabled(_enable);
                return;
            }
        }
        return;
    }
    case EMITTER_COMPONENT:
        if (PAEmitter* emitter = component_search::findEmitter(system, _componentName)) {
            emitter->setEnabled(_enable);
        }
        return;
    case AFFECTOR_COMPONENT:
        if (PAAffector* affector = component_search::findAffector(system, _componentName)) {
            affector->setEnabled(_enable);
        }
        return;
    case OBSERVER_COMPONENT:
        if (PAObserver* observer = component_search::findObserver(system, _componentName)) {
            observer->setEnabled(_enable);
        }
        return;
    }
}

void PADoEnableComponentEventHandler::copyAttributesTo(PAEventHandler* handler)
{
    PAEventHandler::copyAttributesTo(handler);
    // Name, kind and state are copied together, as handle needs all three to pick its target and
    // act on it.
    pa_component::copyMembers(this, handler, &PADoEnableComponentEventHandler::_componentName,
                              &PADoEnableComponentEventHandler::_componentType,
                              &PADoEnableComponentEventHandler::_enable);
}

} // namespace fw

/*
 * Applies one affector, found by name, to the particle of the event. The affector is looked up
 * again at each event and no pointer is kept, so one that has since been removed or renamed is
 * simply not found and the event does nothing.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandler.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PAComponentSearch.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PADoAffectorEventHandler* PADoAffectorEventHandler::create()
{
    return autoreleased(new (std::nothrow) PADoAffectorEventHandler());
}

void PADoAffectorEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    // Affectors work on a particle: an observer that tests the technique as
    // a whole passes none, and there is nothing to apply it to.
    if (!particle) {
        return;
    }
    PAAffector* affector = component_search::findAffector(system, _affectorName);
    if (!affector) {
        return;
    }
    // The begin and end calls wrap this single particle, not a whole update: three particles that
    // trigger the handler in one update cause three begin and end pairs. Without the flag, the
    // affector works with whatever state it already has.
    if (_prePost) {
        affector->beginUpdate(timeElapsed);
        affector->affectParticle(particle, timeElapsed);
        affector->endUpdate(timeElapsed);
    } else {
        affector->affectParticle(particle, timeElapsed);
    }
}

void PADoAffectorEventHandler::copyAttributesTo(PAEventHandler* handler)
{
    PAEventHandler::copyAttributesTo(handler);
    pa_component::copyMembers(this, handler, &PADoAffectorEventHandler::_affectorName,
                              &PADoAffectorEventHandler::_prePost);
}

} // namespace fw

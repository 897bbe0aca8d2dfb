/*
 * Changes one particle by a fraction that grows with the elapsed time, either cutting its
 * remaining life or lengthening its direction vector. The owning observer calls handle when its
 * condition holds, and copyAttributesTo carries the two settings to a copy.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandler.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PAComponentSearch.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PADoScaleEventHandler* PADoScaleEventHandler::create()
{
    return autoreleased(new (std::nothrow) PADoScaleEventHandler());
}

void PADoScaleEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    // Observers that test the whole technique pass no particle, and then there is nothing to
    // scale.
    if (!particle) {
        return;
    }
    // With the default 0.2 and 0.5 s elapsed the rate is 0.1: a life of 10 drops to 9, a direction
    // component of 10 rises to 11. The next call scales that result, so changes compound.
    const float rate = _scaleFraction * timeElapsed;
    switch (_scaleType) {
    case TIME_TO_LIVE:
        particle->timeToLive -= rate * particle->timeToLive;
        break;
    case VELOCITY:
        particle->direction.x += particle->direction.x * rate;
        particle->direction.y += particle->direction.y * rate;
        particle->direction.z += particle->direction.z * rate;
        break;
    default:
        break;
    }
}

void PADoScaleEventHandler::copyAttributesTo(PAEventHandler* handler)
{
    PAEventHandler::copyAttributesTo(handler);
    // These members exist only in this type, so handler must be a PADoScaleEventHandler.
    pa_component::copyMembers(this, handler, &PADoScaleEventHandler::_scaleFraction,
                              &PADoScaleEventHandler::_scaleType);
}

} // namespace fw

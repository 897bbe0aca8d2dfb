/*
 * Marks the particle it is handed as frozen, and does nothing when there is none. The flag is set
 * here and not cleared, so handling the same particle twice changes nothing more.
 */
#include "extensions/Particle3D/PU/eventhandlers/PADoFreezeEventHandler.h"

#include "extensions/Particle3D/PU/affectors/PAAffector.h"
#include "extensions/Particle3D/PU/emitters/PAEmitter.h"
#include "extensions/Particle3D/PU/observers/PAObserver.h"
#include "extensions/Particle3D/PU/system/PAComponentSearch.h"
#include "extensions/Particle3D/PU/system/PAParticle3D.h"
#include "extensions/Particle3D/PU/system/PAParticleSystem3D.h"

namespace fw {

PADoFreezeEventHandler* PADoFreezeEventHandler::create()
{
    auto* handler = new PADoFreezeEventHandler();
    handler->autorelease();
    return handler;
}

void PADoFreezeEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    if (particle) {
        particle->frozen = true;
    }
}

} // namespace fw

/*
 * Stops the parent of the system it is handed, not that system itself; the particle and the
 * elapsed time play no part.
 */
#include "extensions/Particle3D/PU/eventhandlers/PADoStopSystemEventHandler.h"

#include "extensions/Particle3D/PU/affectors/PAAffector.h"
#include "extensions/Particle3D/PU/emitters/PAEmitter.h"
#include "extensions/Particle3D/PU/observers/PAObserver.h"
#include "extensions/Particle3D/PU/system/PAComponentSearch.h"
#include "extensions/Particle3D/PU/system/PAParticle3D.h"
#include "extensions/Particle3D/PU/system/PAParticleSystem3D.h"

namespace fw {

PADoStopSystemEventHandler* PADoStopSystemEventHandler::create()
{
    auto* handler = new PADoStopSystemEventHandler();
    handler->autorelease();
    return handler;
}

void PADoStopSystemEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    // With no system, or a system that has no parent, nothing is stopped.
    if (system && system->getParentParticleSystem()) {
        system->getParentParticleSystem()->stopParticleSystem();
    }
}

} // namespace fw

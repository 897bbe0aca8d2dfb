/*
 * Ends a particle's life by setting its remaining time to zero. The record is not returned to the
 * pool here, and create hands back an autoreleased handler that the caller must retain to keep.
 */
#include "extensions/Particle3D/PU/eventhandlers/PADoExpireEventHandler.h"

#include "extensions/Particle3D/PU/affectors/PAAffector.h"
#include "extensions/Particle3D/PU/emitters/PAEmitter.h"
#include "extensions/Particle3D/PU/observers/PAObserver.h"
#include "extensions/Particle3D/PU/system/PAComponentSearch.h"
#include "extensions/Particle3D/PU/system/PAParticle3D.h"
#include "extensions/Particle3D/PU/system/PAParticleSystem3D.h"

namespace fw {

PADoExpireEventHandler* PADoExpireEventHandler::create()
{
    auto* handler = new PADoExpireEventHandler();
    handler->autorelease();
    return handler;
}

void PADoExpireEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    if (particle) {
        particle->timeToLive = 0.0f;
    }
}

} // namespace fw

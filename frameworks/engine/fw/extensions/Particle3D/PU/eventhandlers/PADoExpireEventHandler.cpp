#include "extensions/Particle3D/PU/PADoExpireEventHandler.h"

#include "extensions/Particle3D/PU/PAAffector.h"
#include "extensions/Particle3D/PU/PAComponentSearch.h"
#include "extensions/Particle3D/PU/PAEmitter.h"
#include "extensions/Particle3D/PU/PAObserver.h"
#include "extensions/Particle3D/PU/PAParticle3D.h"
#include "extensions/Particle3D/PU/PAParticleSystem3D.h"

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

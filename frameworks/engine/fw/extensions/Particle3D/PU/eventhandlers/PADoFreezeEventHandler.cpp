#include "extensions/Particle3D/PU/PADoFreezeEventHandler.h"

#include "extensions/Particle3D/PU/PAAffector.h"
#include "extensions/Particle3D/PU/PAComponentSearch.h"
#include "extensions/Particle3D/PU/PAEmitter.h"
#include "extensions/Particle3D/PU/PAObserver.h"
#include "extensions/Particle3D/PU/PAParticle3D.h"
#include "extensions/Particle3D/PU/PAParticleSystem3D.h"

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

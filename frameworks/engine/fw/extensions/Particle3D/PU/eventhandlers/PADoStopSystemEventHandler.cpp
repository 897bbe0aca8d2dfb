#include "extensions/Particle3D/PU/PADoStopSystemEventHandler.h"

#include "extensions/Particle3D/PU/PAAffector.h"
#include "extensions/Particle3D/PU/PAComponentSearch.h"
#include "extensions/Particle3D/PU/PAEmitter.h"
#include "extensions/Particle3D/PU/PAObserver.h"
#include "extensions/Particle3D/PU/PAParticle3D.h"
#include "extensions/Particle3D/PU/PAParticleSystem3D.h"

namespace fw {

PADoStopSystemEventHandler* PADoStopSystemEventHandler::create()
{
    auto* handler = new PADoStopSystemEventHandler();
    handler->autorelease();
    return handler;
}

void PADoStopSystemEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    if (system && system->getParentParticleSystem()) {
        system->getParentParticleSystem()->stopParticleSystem();
    }
}

} // namespace fw

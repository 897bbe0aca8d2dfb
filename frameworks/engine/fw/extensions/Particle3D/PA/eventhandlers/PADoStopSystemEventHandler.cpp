/*
 * Passes a stop request from the technique an observer watches up to the effect that contains it.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoStopSystemEventHandler.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PAComponentSearch.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PADoStopSystemEventHandler* PADoStopSystemEventHandler::create()
{
    return autoreleased(new (std::nothrow) PADoStopSystemEventHandler());
}

void PADoStopSystemEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    // Both links are checked because an observer's technique pointer starts out null and a
    // technique may have no parent. The particle is not used, so this handler also works for
    // observers that pass none.
    if (system && system->getParentParticleSystem()) {
        system->getParentParticleSystem()->stopParticleSystem();
    }
}

} // namespace fw

/*
 * Expires a particle by setting its remaining life to zero. Nothing is removed from a pool here,
 * so the particle is still in its list when handle returns, and an event without a particle does
 * nothing.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoExpireEventHandler.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PAComponentSearch.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PADoExpireEventHandler* PADoExpireEventHandler::create()
{
    return autoreleased(new (std::nothrow) PADoExpireEventHandler());
}

void PADoExpireEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    if (particle) {
        particle->timeToLive = 0.0f;
    }
}

} // namespace fw

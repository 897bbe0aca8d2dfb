/*
 * Tests a particle's event bits for EVENT_EMITTED; a call without a particle yields false, and no
 * state is kept between calls.
 */
#include "extensions/Particle3D/PA/observers/PAOnEmissionObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnEmissionObserver* PAOnEmissionObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnEmissionObserver());
}

bool PAOnEmissionObserver::observe(PAParticle3D* particle, float deltaTime)
{
    return particle && (particle->eventBits & PAParticle3D::EVENT_EMITTED) != 0;
}

} // namespace fw

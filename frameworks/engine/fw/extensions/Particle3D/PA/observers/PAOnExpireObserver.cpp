/*
 * Tests a particle's event bits for EVENT_EXPIRED; a call without a particle yields false, and no
 * state is kept between calls.
 */
#include "extensions/Particle3D/PA/observers/PAOnExpireObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnExpireObserver* PAOnExpireObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnExpireObserver());
}

bool PAOnExpireObserver::observe(PAParticle3D* particle, float deltaTime)
{
    return particle && (particle->eventBits & PAParticle3D::EVENT_EXPIRED) != 0;
}

} // namespace fw

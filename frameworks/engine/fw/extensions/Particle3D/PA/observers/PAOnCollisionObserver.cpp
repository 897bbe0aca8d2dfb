/*
 * Tests a particle's event bits for EVENT_COLLIDED; a call without a particle yields false, and no
 * state is kept between calls.
 */
#include "extensions/Particle3D/PA/observers/PAOnCollisionObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnCollisionObserver* PAOnCollisionObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnCollisionObserver());
}

bool PAOnCollisionObserver::observe(PAParticle3D* particle, float deltaTime)
{
    return particle && (particle->eventBits & PAParticle3D::EVENT_COLLIDED) != 0;
}

} // namespace fw

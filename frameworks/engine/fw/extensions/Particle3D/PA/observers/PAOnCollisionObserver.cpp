#include "extensions/Particle3D/PA/observers/PAOnCollisionObserver.h"

#include <cstdlib>

#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnCollisionObserver* PAOnCollisionObserver::create()
{
    auto* observer = new PAOnCollisionObserver();
    observer->autorelease();
    return observer;
}

bool PAOnCollisionObserver::observe(PAParticle3D* particle, float deltaTime)
{
    return particle && (particle->eventBits & PAParticle3D::EVENT_COLLIDED) != 0;
}

} // namespace fw

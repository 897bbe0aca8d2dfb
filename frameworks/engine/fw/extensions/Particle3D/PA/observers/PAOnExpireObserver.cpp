#include "extensions/Particle3D/PA/observers/PAOnExpireObserver.h"

#include <cstdlib>

#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnExpireObserver* PAOnExpireObserver::create()
{
    auto* observer = new PAOnExpireObserver();
    observer->autorelease();
    return observer;
}

bool PAOnExpireObserver::observe(PAParticle3D* particle, float deltaTime)
{
    return particle && (particle->eventBits & PAParticle3D::EVENT_EXPIRED) != 0;
}

} // namespace fw

/*
 * Compares the particle's computed speed with a threshold that is scaled at test time, leaving the
 * stored value as set.
 */
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnVelocityObserver* PAOnVelocityObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnVelocityObserver());
}

bool PAOnVelocityObserver::observe(PAParticle3D* particle, float deltaTime)
{
    if (!particle) {
        return false;
    }
    // A threshold of 100 with a velocity scale of 0.5 is compared as 50; without a system the
    // scale is 1.
    const float scale = _particleSystem ? _particleSystem->getParticleSystemScaleVelocity() : 1.0f;
    return compareWith(particle->computeSpeed(), _compare, _threshold * scale, true);
}

void PAOnVelocityObserver::copyAttributesTo(PAObserver* observer)
{
    PAObserver::copyAttributesTo(observer);
    pa_component::copyMembers(this, observer, &PAOnVelocityObserver::_threshold, &PAOnVelocityObserver::_compare);
}

} // namespace fw

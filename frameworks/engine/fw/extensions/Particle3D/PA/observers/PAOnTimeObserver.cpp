/*
 * Picks one of two clocks, the system's running time or the particle's age, and compares it with
 * the threshold.
 */
#include "extensions/Particle3D/PA/observers/PAOnTimeObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnTimeObserver* PAOnTimeObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnTimeObserver());
}

bool PAOnTimeObserver::observe(PAParticle3D* particle, float deltaTime)
{
    float value = 0.0f;
    if (_sinceStartSystem) {
        if (!_particleSystem) {
            return false;
        }
        value = _particleSystem->getTimeElapsedSinceStart();
    } else {
        if (!particle) {
            return false;
        }
        // Age is derived from the remaining life: 5 in total with 3 left gives 2.
        value = particle->totalTimeToLive - particle->timeToLive;
    }
    return compareWith(value, _compare, _threshold, true);
}

void PAOnTimeObserver::preUpdateObserver(float deltaTime)
{
    PAObserver::preUpdateObserver(deltaTime);
    // With no particle alive there is none to carry the test, so it is made once without one. This
    // matters for the system clock; the age clock returns false for null.
    if (_particleSystem && _particleSystem->getAliveParticleCount() <= 0) {
        handleObserve(nullptr, deltaTime);
    }
}

void PAOnTimeObserver::copyAttributesTo(PAObserver* observer)
{
    PAObserver::copyAttributesTo(observer);
    pa_component::copyMembers(this, observer, &PAOnTimeObserver::_threshold, &PAOnTimeObserver::_compare,
                              &PAOnTimeObserver::_sinceStartSystem);
}

} // namespace fw

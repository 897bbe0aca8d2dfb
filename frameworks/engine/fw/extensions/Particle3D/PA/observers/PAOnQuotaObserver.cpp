/*
 * Works one frame behind: the post-update step compares the alive count with the quota and stores
 * the answer, which observe then returns for every particle until the next post-update.
 */
#include "extensions/Particle3D/PA/observers/PAOnQuotaObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnQuotaObserver* PAOnQuotaObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnQuotaObserver());
}

bool PAOnQuotaObserver::observe(PAParticle3D* particle, float deltaTime)
{
    return _quotaReached;
}

void PAOnQuotaObserver::postUpdateObserver(float deltaTime)
{
    // Cleared first, so that without a system the last answer does not linger.
    _quotaReached = false;
    if (!_particleSystem) {
        return;
    }
    const long long visual = _particleSystem->getParticleQuota();
    const long long techniques = _particleSystem->getEmittedSystemQuota();
    const long long emitters = _particleSystem->getEmittedEmitterQuota();
    // With no observed type set the three quotas add up: 100, 10 and 5 give 115, while observing
    // VISUAL gives 100.
    long long quota = visual + techniques + emitters;
    if (_particleTypeToObserveSet) {
        switch (_particleTypeToObserve) {
        case PAParticle3D::VISUAL:
            quota = visual;
            break;
        case PAParticle3D::TECHNIQUE:
            quota = techniques;
            break;
        case PAParticle3D::EMITTER:
            quota = emitters;
            break;
        default:
            quota = 0;
            break;
        }
    }
    _quotaReached = _particleSystem->getAliveParticleCount() >= quota;
}

} // namespace fw

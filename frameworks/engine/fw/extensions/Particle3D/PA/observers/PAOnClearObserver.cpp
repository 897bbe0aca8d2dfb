/*
 * Uses _continue as a latch: an update flagged as the first particle sets it, and the post-update
 * step fires once the alive count is down to zero, then clears it.
 */
#include "extensions/Particle3D/PA/observers/PAOnClearObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnClearObserver* PAOnClearObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnClearObserver());
}

// The per-particle test never holds, because firing is left to postUpdateObserver.
bool PAOnClearObserver::observe(PAParticle3D* particle, float deltaTime)
{
    return false;
}

void PAOnClearObserver::handleSystemStart()
{
    PAObserver::handleSystemStart();
    _continue = false;
}

void PAOnClearObserver::updateObserver(PAParticle3D* particle, float deltaTime, bool firstParticle)
{
    if (firstParticle) {
        _continue = true;
    }
}

void PAOnClearObserver::postUpdateObserver(float deltaTime)
{
    if (_continue && _particleSystem && _particleSystem->getAliveParticleCount() <= 0) {
        handleEvent(nullptr, deltaTime);
        _continue = false;
    }
}

} // namespace fw

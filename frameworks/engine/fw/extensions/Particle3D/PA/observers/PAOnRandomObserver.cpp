/*
 * Makes one random draw per frame from the pre-update step and leaves the per-particle step empty.
 */
#include "extensions/Particle3D/PA/observers/PAOnRandomObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnRandomObserver* PAOnRandomObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnRandomObserver());
}

bool PAOnRandomObserver::observe(PAParticle3D* particle, float deltaTime)
{
    const float draw = pa_component::cUnit();
    // A higher threshold fires less often: at 0.7 about three draws in ten pass.
    return draw > _threshold;
}

void PAOnRandomObserver::preUpdateObserver(float deltaTime)
{
    PAObserver::preUpdateObserver(deltaTime);
    handleObserve(nullptr, deltaTime);
}

// Empty on purpose: testing here too would add a draw for each particle, making the chance depend
// on their number.
void PAOnRandomObserver::updateObserver(PAParticle3D* particle, float deltaTime, bool firstParticle)
{
}

void PAOnRandomObserver::copyAttributesTo(PAObserver* observer)
{
    PAObserver::copyAttributesTo(observer);
    static_cast<PAOnRandomObserver*>(observer)->_threshold = _threshold;
}

} // namespace fw

/*
 * Matches a particle's event bits against a settable mask.
 */
#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnEventFlagObserver* PAOnEventFlagObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnEventFlagObserver());
}

bool PAOnEventFlagObserver::observe(PAParticle3D* particle, float deltaTime)
{
    // One shared bit is enough: mask 6 matches bits 2. The default mask 0 matches nothing.
    return particle && (particle->eventBits & _eventFlag) != 0;
}

void PAOnEventFlagObserver::copyAttributesTo(PAObserver* observer)
{
    PAObserver::copyAttributesTo(observer);
    // The cast is unchecked, so the target must be a PAOnEventFlagObserver.
    static_cast<PAOnEventFlagObserver*>(observer)->_eventFlag = _eventFlag;
}

} // namespace fw

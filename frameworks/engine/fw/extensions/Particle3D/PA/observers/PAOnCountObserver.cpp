/*
 * Checks emitted particles against a running count that begins at 1 and returns to 1 at system
 * start.
 */
#include "extensions/Particle3D/PA/observers/PAOnCountObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnCountObserver* PAOnCountObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnCountObserver());
}

bool PAOnCountObserver::observe(PAParticle3D* particle, float deltaTime)
{
    if (!particle || (particle->eventBits & PAParticle3D::EVENT_EMITTED) == 0) {
        return false;
    }
    switch (_compare) {
    // The count stops growing once past the threshold: with 3, the first three emissions fail and
    // the fourth and later ones pass.
    case ComparisonOperator::GREATER_THAN:
        if (_count > _threshold) {
            return true;
        }
        ++_count;
        return false;
    // The count moves on after every test, so a threshold of 3 passes the third emission and not
    // the fourth.
    case ComparisonOperator::EQUALS: {
        const bool equal = _count == _threshold;
        ++_count;
        return equal;
    }
    // With a threshold of 3 the first two emissions pass, then the count stays at 3.
    case ComparisonOperator::LESS_THAN:
        if (_count < _threshold) {
            ++_count;
            return true;
        }
        return false;
    }
    return false;
}

void PAOnCountObserver::handleSystemStart()
{
    PAObserver::handleSystemStart();
    _count = 1;
}

void PAOnCountObserver::copyAttributesTo(PAObserver* observer)
{
    PAObserver::copyAttributesTo(observer);
    pa_component::copyMembers(this, observer, &PAOnCountObserver::_count, &PAOnCountObserver::_threshold,
                              &PAOnCountObserver::_compare);
}

} // namespace fw

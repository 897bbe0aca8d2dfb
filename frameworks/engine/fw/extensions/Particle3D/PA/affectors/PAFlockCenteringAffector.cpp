/*
 * Keeps a running sum of particle positions while the particles are affected, and turns it into a
 * mean at the start of the next update. The centre in use therefore lags one update behind.
 */
#include "extensions/Particle3D/PA/affectors/PAFlockCenteringAffector.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAFlockCenteringAffector* PAFlockCenteringAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAFlockCenteringAffector(), "FlockCentering");
}

void PAFlockCenteringAffector::beginUpdate(float deltaTime)
{
    // Tested first, as the division below needs a non-zero count.
    if (_count == 0.0f) {
        _average = updateDerivedPosition();
    } else {
        _average = _sum / _count;
    }
    _sum = Vec3::ZERO;
    _count = 0.0f;
}

void PAFlockCenteringAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    _sum += particle->position;
    _count += 1.0f;
    // The pull grows with distance: a centre at x 5, a particle at x 1 and a step of 0.5 add 2 to
    // direction.x.
    particle->direction += (_average - particle->position) * deltaTime;
}

void PAFlockCenteringAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    pa_component::copyMembers(this, affector, &PAFlockCenteringAffector::_sum, &PAFlockCenteringAffector::_average,
                              &PAFlockCenteringAffector::_count);
}

} // namespace fw

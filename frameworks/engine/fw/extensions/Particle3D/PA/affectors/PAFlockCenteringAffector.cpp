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
    particle->direction += (_average - particle->position) * deltaTime;
}

void PAFlockCenteringAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAFlockCenteringAffector*>(affector);
    target->_sum = _sum;
    target->_average = _average;
    target->_count = _count;
}

} // namespace fw

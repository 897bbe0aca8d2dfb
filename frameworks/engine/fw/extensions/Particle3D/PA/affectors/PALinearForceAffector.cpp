/*
 * Scales the force by the frame time once in beginUpdate, for affectParticle to add to each
 * direction in ADD mode, so beginUpdate has to come first.
 */
#include "extensions/Particle3D/PA/affectors/PALinearForceAffector.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PALinearForceAffector* PALinearForceAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PALinearForceAffector(), "LinearForce");
}

void PALinearForceAffector::beginUpdate(float deltaTime)
{
    _scaledVector = _forceVector * deltaTime;
}

void PALinearForceAffector::affectParticle(PAParticle3D* particle, float /*deltaTime*/)
{
    if (_forceApplication == ADD) {
        particle->direction += _scaledVector * specialisationFactor(particle);
    } else {
        // Averages with the unscaled force: (2, 0, 0) under (0, 4, 0) becomes (1, 2, 0), whatever
        // the frame time.
        particle->direction = (particle->direction + _forceVector) * 0.5f;
    }
}

} // namespace fw

/*
 * Adds to each particle's direction a multiple of that same direction, so the gain grows with the
 * speed: an acceleration of 2 over 0.5 seconds gives a factor of 1, which doubles it.
 */
#include "extensions/Particle3D/PA/affectors/PAJetAffector.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAJetAffector* PAJetAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAJetAffector(), "Jet");
}

void PAJetAffector::setDynAcceleration(PADynamicAttribute* attribute)
{
    _dynAcceleration.reset(attribute);
}

void PAJetAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    _scaled = _dynAcceleration.value(particle->lifeFraction, 0.0f) * deltaTime;
    // A zero direction would stay zero under any factor, so the emission direction stands in for
    // it.
    const Vec3& along = particle->direction == Vec3::ZERO ? particle->emissionDirection : particle->direction;
    particle->direction += along * _scaled;
}

void PAJetAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAJetAffector*>(affector);
    // A copy onto itself keeps its attribute; any other target gets a clone, since each affector
    // owns and deletes its own.
    if (target != this) {
        target->setDynAcceleration(_dynAcceleration.clone());
    }
}

} // namespace fw

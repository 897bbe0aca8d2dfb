/*
 * Lengthens or shortens a particle's direction by a rate times the frame time, keeping it on the
 * same line. The rate is an owned attribute read at the particle's life fraction or at the
 * system's running time.
 */
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffector.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

using namespace affector_support;

namespace {

bool flipped(float before, float after)
{
    // A component that starts or ends at exactly 0 does not count as flipped.
    return (before < 0.0f && after > 0.0f) || (before > 0.0f && after < 0.0f);
}

} // namespace

PAScaleVelocityAffector* PAScaleVelocityAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAScaleVelocityAffector(), "ScaleVelocity");
}

PAScaleVelocityAffector::PAScaleVelocityAffector() : _dynScaleVelocity(fixedAttribute(1.0f))
{
}

PAScaleVelocityAffector::~PAScaleVelocityAffector()
{
    delete _dynScaleVelocity;
}

void PAScaleVelocityAffector::setDynScaleVelocity(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynScaleVelocity, attribute);
}

void PAScaleVelocityAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    const float length = particle->direction.length();
    // A particle standing still has no direction to speed up along.
    if (!(length > 0.0f)) {
        return;
    }
    PAParticleSystem3D* system = getSystem();
    const float x = _sinceStartSystem ? (system ? system->getTimeElapsedSinceStart() : 0.0f) : particle->lifeFraction;
    const float d = evaluateAttribute(_dynScaleVelocity, x, 0.0f) * deltaTime;
    const Vec3& old = particle->direction;
    // Dividing by the length makes d an absolute change of speed, not a proportion. Direction (3,
    // 0, 4) has length 5, so d = 1 gives (3.6, 0, 4.8) with length 6, while d = -6 gives (-0.6, 0,
    // -0.8), a flip.
    const Vec3 next = old + old * (d / length);
    if (_stopAtFlip && (flipped(old.x, next.x) || flipped(old.y, next.y) || flipped(old.z, next.z))) {
        // The whole step is dropped, so the particle keeps its last speed instead of being set to
        // 0.
        return;
    }
    particle->direction = next;
}

void PAScaleVelocityAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAScaleVelocityAffector*>(affector);
    // On a copy onto itself the attribute is left alone, as there is nothing to clone.
    if (target != this) {
        target->setDynScaleVelocity(cloneAttribute(_dynScaleVelocity));
    }
    target->_sinceStartSystem = _sinceStartSystem;
    target->_stopAtFlip = _stopAtFlip;
}

} // namespace fw

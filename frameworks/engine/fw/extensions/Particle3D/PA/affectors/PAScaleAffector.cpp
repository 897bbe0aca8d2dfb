/*
 * Changes a particle's width, height and depth every frame by a rate times the frame time and the
 * affector's scale. Rates are owned attributes read at an x that is either the particle's life
 * fraction or the system's running time. Each setter also raises a flag, and affectParticle looks
 * at the flags, not the pointers, so the default attributes made in the constructor have no effect
 * until a setter has run. The rate for all three axes, once set, overrides the single ones.
 */
#include "extensions/Particle3D/PA/affectors/PAScaleAffector.h"

#include <algorithm>

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

using namespace affector_support;

namespace {

// A new size, 0 (keep the old one) when it is not above 0 or no number.
float positiveOrZero(float size)
{
    return size > 0.0f ? size : 0.0f;
}

} // namespace

PAScaleAffector* PAScaleAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAScaleAffector(), "Scale");
}

PAScaleAffector::PAScaleAffector()
    : _dynScaleX(fixedAttribute(1.0f)), _dynScaleY(fixedAttribute(1.0f)), _dynScaleZ(fixedAttribute(1.0f)),
      _dynScaleXYZ(fixedAttribute(1.0f))
{
}

PAScaleAffector::~PAScaleAffector()
{
    for (PADynamicAttribute* attribute : {_dynScaleX, _dynScaleY, _dynScaleZ, _dynScaleXYZ}) {
        delete attribute;
    }
}

void PAScaleAffector::setDynScaleX(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynScaleX, attribute);
    _dynScaleXSet = true;
}

void PAScaleAffector::setDynScaleY(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynScaleY, attribute);
    _dynScaleYSet = true;
}

void PAScaleAffector::setDynScaleZ(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynScaleZ, attribute);
    _dynScaleZSet = true;
}

void PAScaleAffector::setDynScaleXYZ(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynScaleXYZ, attribute);
    _dynScaleXYZSet = true;
}

void PAScaleAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    PAParticleSystem3D* system = getSystem();
    const float x = _sinceStartSystem ? (system ? system->getTimeElapsedSinceStart() : 0.0f) : particle->lifeFraction;
    const Vec3& s = _affectorScale;
    // An axis with no rate in force passes 0 to setOwnSize, which stands for keeping the old size.
    float w = 0.0f;
    float h = 0.0f;
    float z = 0.0f;
    if (_dynScaleXYZSet) {
        // The specialisation factor enters here but not in the per-axis rates below. With rate 5,
        // frame time 0.1 and both factors 1, a width of 10 becomes 10.5; at rate -5 a width of 0.3
        // would become -0.2, so 0 is passed.
        const float d = evaluateAttribute(_dynScaleXYZ, x, 0.0f) * deltaTime * specialisationFactor(particle);
        w = positiveOrZero(particle->width + d * s.x);
        h = positiveOrZero(particle->height + d * s.y);
        z = positiveOrZero(particle->depth + d * s.z);
    } else {
        if (_dynScaleXSet) {
            w = positiveOrZero(particle->width + evaluateAttribute(_dynScaleX, x, 0.0f) * deltaTime * s.x);
        }
        if (_dynScaleYSet) {
            h = positiveOrZero(particle->height + evaluateAttribute(_dynScaleY, x, 0.0f) * deltaTime * s.y);
        }
        if (_dynScaleZSet) {
            z = positiveOrZero(particle->depth + evaluateAttribute(_dynScaleZ, x, 0.0f) * deltaTime * s.z);
        }
    }
    particle->setOwnSize(w, h, z);
}

void PAScaleAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAScaleAffector*>(affector);
    // Copying onto itself must stop here: the setters below would raise all four flags.
    if (target == this) {
        return;
    }
    target->setDynScaleX(cloneAttribute(_dynScaleX));
    target->setDynScaleY(cloneAttribute(_dynScaleY));
    target->setDynScaleZ(cloneAttribute(_dynScaleZ));
    target->setDynScaleXYZ(cloneAttribute(_dynScaleXYZ));
    // Has to follow the setters, which raised the target's flags; this puts back the source's own.
    pa_component::copyMembers(this, target, &PAScaleAffector::_dynScaleXSet, &PAScaleAffector::_dynScaleYSet,
                              &PAScaleAffector::_dynScaleZSet, &PAScaleAffector::_dynScaleXYZSet,
                              &PAScaleAffector::_sinceStartSystem);
}

} // namespace fw

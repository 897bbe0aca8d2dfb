#include "extensions/Particle3D/PA/affectors/PAJetAffector.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

using namespace affector_support;

PAJetAffector* PAJetAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAJetAffector(), "Jet");
}

PAJetAffector::PAJetAffector() : _dynAcceleration(fixedAttribute(1.0f))
{
}

PAJetAffector::~PAJetAffector()
{
    delete _dynAcceleration;
}

void PAJetAffector::setDynAcceleration(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynAcceleration, attribute);
}

void PAJetAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    _scaled = evaluateAttribute(_dynAcceleration, particle->lifeFraction, 0.0f) * deltaTime;
    const Vec3& along = particle->direction == Vec3::ZERO ? particle->emissionDirection : particle->direction;
    particle->direction += along * _scaled;
}

void PAJetAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAJetAffector*>(affector);
    if (target != this) {
        target->setDynAcceleration(cloneAttribute(_dynAcceleration));
    }
}

} // namespace fw

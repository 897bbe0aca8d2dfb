#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

using namespace affector_support;

PATextureRotator* PATextureRotator::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PATextureRotator(), "TextureRotator");
}

PATextureRotator::PATextureRotator() : _dynRotation(fixedAttribute(0.0f)), _dynRotationSpeed(fixedAttribute(10.0f))
{
}

PATextureRotator::~PATextureRotator()
{
    delete _dynRotation;
    delete _dynRotationSpeed;
}

void PATextureRotator::setRotation(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynRotation, attribute);
}

void PATextureRotator::setRotationSpeed(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynRotationSpeed, attribute);
}

void PATextureRotator::initEmittedParticle(PAParticle3D* particle)
{
    PAParticleSystem3D* system = getSystem();
    particle->textureRotation =
        evaluateAttribute(_dynRotation, system ? system->getTimeElapsedSinceStart() : 0.0f, 0.0f);
    particle->textureRotationSpeed = evaluateAttribute(_dynRotationSpeed, particle->lifeFraction, 0.0f);
}

void PATextureRotator::affectParticle(PAParticle3D* particle, float deltaTime)
{
    const float speed = _useOwnRotationSpeed ? particle->textureRotationSpeed
                                             : evaluateAttribute(_dynRotationSpeed, particle->lifeFraction, 0.0f);
    _scaledRotationSpeed = speed * deltaTime;
    float rotation = particle->textureRotation + speed * deltaTime;
    if (rotation > _twoPiRad) {
        rotation -= _twoPiRad;
    }
    particle->textureRotation = rotation;
}

void PATextureRotator::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PATextureRotator*>(affector);
    if (target != this) {
        target->setRotation(cloneAttribute(_dynRotation));
        target->setRotationSpeed(cloneAttribute(_dynRotationSpeed));
    }
    target->_useOwnRotationSpeed = _useOwnRotationSpeed;
}

} // namespace fw

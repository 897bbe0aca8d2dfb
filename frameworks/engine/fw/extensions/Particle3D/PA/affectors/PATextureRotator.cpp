/*
 * Gives each new particle a texture angle and a speed, then adds speed times frame time to the
 * angle every frame. Both values come from attributes the rotator owns.
 */
#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PATextureRotator* PATextureRotator::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PATextureRotator(), "TextureRotator");
}

void PATextureRotator::setRotation(PADynamicAttribute* attribute)
{
    _dynRotation.reset(attribute);
}

void PATextureRotator::setRotationSpeed(PADynamicAttribute* attribute)
{
    _dynRotationSpeed.reset(attribute);
}

void PATextureRotator::initEmittedParticle(PAParticle3D* particle)
{
    PAParticleSystem3D* system = getSystem();
    // The start angle is read at the system's running time, so it can vary between particles
    // emitted at different moments; the speed is read at the particle's life fraction.
    particle->textureRotation = _dynRotation.value(system ? system->getTimeElapsedSinceStart() : 0.0f, 0.0f);
    particle->textureRotationSpeed = _dynRotationSpeed.value(particle->lifeFraction, 0.0f);
}

void PATextureRotator::affectParticle(PAParticle3D* particle, float deltaTime)
{
    // The attribute read afresh can change the speed over a life, while the stored one stays as
    // drawn at emission.
    const float speed =
        _useOwnRotationSpeed ? particle->textureRotationSpeed : _dynRotationSpeed.value(particle->lifeFraction, 0.0f);
    _scaledRotationSpeed = speed * deltaTime;
    float rotation = particle->textureRotation + speed * deltaTime;
    // Takes off one turn at most per frame: 6.2 plus 0.2 gives 6.4, which becomes about 0.117.
    if (rotation > _twoPiRad) {
        rotation -= _twoPiRad;
    }
    particle->textureRotation = rotation;
}

void PATextureRotator::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PATextureRotator*>(affector);
    // The target gets clones because each rotator owns its attributes; a copy onto itself skips
    // this.
    if (target != this) {
        target->setRotation(_dynRotation.clone());
        target->setRotationSpeed(_dynRotationSpeed.clone());
    }
    target->_useOwnRotationSpeed = _useOwnRotationSpeed;
}

} // namespace fw

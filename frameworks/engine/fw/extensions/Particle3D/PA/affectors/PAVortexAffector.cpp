/*
 * Works out one rotation per update in beginUpdate, which affectParticle then applies to the
 * particles one at a time. beginUpdate has to come first in a frame, since it refreshes both the
 * rotation and the centre that affectParticle reads.
 */
#include "extensions/Particle3D/PA/affectors/PAVortexAffector.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "math/Mat4.h"

namespace fw {

using namespace affector_support;

PAVortexAffector* PAVortexAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAVortexAffector(), "Vortex");
}

PAVortexAffector::PAVortexAffector() : _dynRotationSpeed(fixedAttribute(1.0f))
{
}

PAVortexAffector::~PAVortexAffector()
{
    delete _dynRotationSpeed;
}

void PAVortexAffector::setRotationSpeed(PADynamicAttribute* attribute)
{
    replaceAttribute(_dynRotationSpeed, attribute);
}

void PAVortexAffector::beginUpdate(float deltaTime)
{
    // A local copy is turned, so _rotationVector stays in the system's own space and the turns do
    // not pile up over frames.
    Vec3 axis = _rotationVector;
    float time = 0.0f;
    if (PAParticleSystem3D* system = getSystem()) {
        Mat4 rotation;
        Mat4::createRotation(system->getDerivedRotation(), &rotation);
        rotation.transformVector(&axis);
        time = system->getTimeElapsedSinceStart();
    }
    const float speed = evaluateAttribute(_dynRotationSpeed, time, 0.0f);
    // At 2 radians per second, a frame of 0.05 s turns by 0.1 radians.
    _rotation.set(axis, speed * deltaTime);
    updateDerivedPosition();
}

void PAVortexAffector::affectParticle(PAParticle3D* particle, float /*deltaTime*/)
{
    if (particle->frozen) {
        return;
    }
    Mat4 rotation;
    Mat4::createRotation(_rotation, &rotation);
    // Taking the centre off first and adding it back afterwards makes the turn go about the
    // affector instead of the origin.
    Vec3 offset = particle->position - _derivedPosition;
    rotation.transformVector(&offset);
    particle->position = _derivedPosition + offset;
    rotation.transformVector(&particle->direction);
    particle->orientation = _rotation * particle->orientation;
}

void PAVortexAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAVortexAffector*>(affector);
    pa_component::copyMembers(this, target, &PAVortexAffector::_rotation, &PAVortexAffector::_rotationVector);
    if (target != this) {
        // The destructor deletes the attribute, so the copy needs a clone; a shared pointer would
        // be deleted twice.
        target->setRotationSpeed(cloneAttribute(_dynRotationSpeed));
    }
}

} // namespace fw

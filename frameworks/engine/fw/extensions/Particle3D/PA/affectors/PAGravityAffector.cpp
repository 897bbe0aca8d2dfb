/*
 * Draws particles towards the place that beginUpdate works out once per update, so beginUpdate has
 * to run before affectParticle. The pull is added to the particle's direction; its position is not
 * touched here.
 */
#include "extensions/Particle3D/PA/affectors/PAGravityAffector.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAGravityAffector* PAGravityAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAGravityAffector(), "Gravity");
}

void PAGravityAffector::beginUpdate(float /*deltaTime*/)
{
    updateDerivedPosition();
}

void PAGravityAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    const Vec3 towards = _derivedPosition - particle->position;
    const float distanceSquared = towards.lengthSquared();
    // Keeps the division below from dividing by zero.
    if (distanceSquared > 0.0f) {
        PAParticleSystem3D* system = getSystem();
        const float scaleVelocity = system ? system->getParticleSystemScaleVelocity() : 1.0f;
        const float pull = scaleVelocity * _gravity * particle->mass * _mass / distanceSquared;
        // towards keeps its full length, so dividing by the distance squared leaves a pull of one
        // over the distance: with the other factors at 1, a distance of 2 gives 1/4 * 2 = 1/2.
        particle->direction += towards * (pull * deltaTime * specialisationFactor(particle));
    }
}

void PAGravityAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    static_cast<PAGravityAffector*>(affector)->_gravity = _gravity;
}

} // namespace fw

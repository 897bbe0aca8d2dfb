/*
 * Implements the part common to affectors: finding the owning system, copying the base settings
 * and running the per-particle hooks.
 */
#include "extensions/Particle3D/PU/PAAffector.h"

#include "extensions/Particle3D/PU/PAParticleSystem3D.h"

namespace fw {

PAParticleSystem3D* PAAffector::getSystem() const
{
    // Null when the owner is unset or is a system of another class.
    return dynamic_cast<PAParticleSystem3D*>(_particleSystem);
}

void PAAffector::copyInto(PAAffector* affector)
{
    affector->_name = _name;
    affector->_typeName = _typeName;
    affector->_position = _position;
    affector->_isEnabled = _isEnabled;
    affector->_affectorScale = _affectorScale;
    // Only the pointer is copied, so both affectors refer to the same system.
    affector->_particleSystem = _particleSystem;
}

void PAAffector::processParticle(PAParticle3D* particle, bool firstParticle, float deltaTime)
{
    if (firstParticle) {
        onFirstParticle(particle, deltaTime);
    }
    affectParticle(particle, deltaTime);
}

} // namespace fw

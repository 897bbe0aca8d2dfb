/*
 * Holds what the affector types share: filtering particles by emitter, placing the affector in the
 * world and weighting its effect by particle age. For each particle the system calls
 * processParticle, which leads to the type's own affectParticle. The derived position is a cached
 * value that is only as fresh as the last updateDerivedPosition call, so a type must update it
 * before relying on the getter.
 */
#include "extensions/Particle3D/PA/affectors/PAAffector.h"

#include <algorithm>

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "math/Mat4.h"

namespace fw {

PAParticleSystem3D* PAAffector::getSystem() const
{
    // Gives null when no system is set or it is of another kind, so callers must check the result.
    return dynamic_cast<PAParticleSystem3D*>(_particleSystem);
}

void PAAffector::copyInto(PAAffector* affector)
{
    pa_component::copyMembers(this, affector, &PAAffector::_name, &PAAffector::_typeName, &PAAffector::_position,
                              &PAAffector::_isEnabled, &PAAffector::_particleSystem, &PAAffector::_affectorScale,
                              &PAAffector::_specialisation);
    if (affector != this) {
        // Replaces the receiver's exclusions instead of merging with them.
        affector->_excludedEmitters = _excludedEmitters;
    }
}

void PAAffector::processParticle(PAParticle3D* particle, bool firstParticle, float deltaTime)
{
    // Comes before the exclusion test, so the hook runs even when the first particle's own emitter
    // is excluded.
    if (firstParticle) {
        onFirstParticle(particle, deltaTime);
    }
    // A particle without an emitter cannot be excluded. The names must match exactly, including
    // case.
    if (!_excludedEmitters.empty() && particle->emittedBy) {
        const std::string& emitter = particle->emittedBy->getName();
        for (const std::string& excluded : _excludedEmitters) {
            if (excluded == emitter) {
                return;
            }
        }
    }
    affectParticle(particle, deltaTime);
}

const Vec3& PAAffector::updateDerivedPosition()
{
    if (PAParticleSystem3D* system = getSystem()) {
        Mat4 rotation;
        Mat4::createRotation(system->getDerivedRotation(), &rotation);
        Vec3 offset;
        // Scaling happens along the system's own axes, before the turn. For an unrotated system at
        // (5, 0, 0), a position of (1, 0, 0) with a scale of (2, 1, 1) gives (7, 0, 0).
        rotation.transformVector(
            Vec3(_position.x * _affectorScale.x, _position.y * _affectorScale.y, _position.z * _affectorScale.z),
            &offset);
        _derivedPosition = system->getDerivedPosition() + offset;
    } else {
        // Without a system the local position is used as it is, and the affector scale is not
        // applied.
        _derivedPosition = _position;
    }
    return _derivedPosition;
}

float PAAffector::specialisationFactor(const PAParticle3D* particle) const
{
    if (!particle) {
        return 1.0f;
    }
    // At a life fraction of 0.25, the increasing setting gives 0.25 and the decreasing one 0.75.
    switch (_specialisation) {
    case TTL_INCREASE:
        return particle->lifeFraction;
    case TTL_DECREASE:
        return 1.0f - particle->lifeFraction;
    default:
        return 1.0f;
    }
}

void PAAffector::excludeEmitter(const std::string& name)
{
    // A linear search is enough to keep names unique, and the order in which they were added is
    // preserved.
    if (std::find(_excludedEmitters.begin(), _excludedEmitters.end(), name) == _excludedEmitters.end()) {
        _excludedEmitters.push_back(name);
    }
}

} // namespace fw

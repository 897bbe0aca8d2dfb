/*
 * Chains the particles of one update: each is measured against _previousPosition, where the one
 * before it ended up after any move of its own. onFirstParticle has to come before an update's
 * first affectParticle, or that particle would be measured against one from the update before.
 */
#include "extensions/Particle3D/PA/affectors/PAParticleFollower.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAParticleFollower* PAParticleFollower::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAParticleFollower(), "ParticleFollower");
}

void PAParticleFollower::onFirstParticle(PAParticle3D* particle, float deltaTime)
{
    _first = true;
}

void PAParticleFollower::affectParticle(PAParticle3D* particle, float deltaTime)
{
    if (!_first) {
        const float dist = (particle->position - _previousPosition).length();
        const Vec3& s = _affectorScale;
        const float k = (s.x + s.y + s.z) * 0.3333f;
        const float lo = _minDistance * k;
        // A particle lying on the previous one has no line to move along
        // (a negative minimum would otherwise divide by its zero distance).
        if (dist > lo && dist < k * _maxDistance && dist > 0.0f) {
            // With a scaled minimum of 10 and a distance of 40, the offset shrinks to 10/40, a
            // quarter of its length.
            particle->position = _previousPosition + (particle->position - _previousPosition) * (lo / dist);
        }
    }
    _previousPosition = particle->position;
    _first = false;
}

void PAParticleFollower::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    // Copies the limits alone; the chain state belongs to the update in progress.
    pa_component::copyMembers(this, affector, &PAParticleFollower::_maxDistance, &PAParticleFollower::_minDistance);
}

} // namespace fw

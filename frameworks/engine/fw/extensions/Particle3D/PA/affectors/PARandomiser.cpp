/*
 * A clock in beginUpdate picks the updates that jitter and raises _update, which affectParticle
 * checks and endUpdate lowers again. The clock stands still while there are no live particles.
 * _update starts out true, so a new randomiser jitters in its first update.
 */
#include "extensions/Particle3D/PA/affectors/PARandomiser.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

using affector_support::cUnit;

namespace {

// Each of reach's components times a draw of its own in [-1, 1), drawn for
// x, y and z in turn.
Vec3 randomWithin(const Vec3& reach)
{
    // Separate statements fix the order of the draws; C++ leaves the order open for the arguments
    // of one call.
    const float x = reach.x * (2.0f * cUnit() - 1.0f);
    const float y = reach.y * (2.0f * cUnit() - 1.0f);
    const float z = reach.z * (2.0f * cUnit() - 1.0f);
    return Vec3(x, y, z);
}

} // namespace

PARandomiser* PARandomiser::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PARandomiser(), "Randomiser");
}

void PARandomiser::setTimeStep(float timeStep)
{
    _timeStep = timeStep;
    _timeSinceLastUpdate = timeStep;
}

void PARandomiser::beginUpdate(float deltaTime)
{
    PAParticleSystem3D* system = getSystem();
    if (system && system->getAliveParticleCount() >= 1) {
        _timeSinceLastUpdate += deltaTime;
        if (_timeSinceLastUpdate > _timeStep) {
            // Takes away a single step and keeps the rest: with a step of 0.1, a sum of 0.35
            // leaves 0.25, enough for the next update to jitter too.
            _timeSinceLastUpdate -= _timeStep;
            _update = true;
        }
    }
}

void PARandomiser::endUpdate(float deltaTime)
{
    _update = false;
}

void PARandomiser::affectParticle(PAParticle3D* particle, float deltaTime)
{
    if (!_update) {
        return;
    }
    if (_randomDirection) {
        particle->direction += randomWithin(_maxDeviation);
    } else if (!particle->frozen) {
        const Vec3& s = _affectorScale;
        // Positions take the affector's scale, unlike directions: a deviation of 3 under a scale
        // of 2 reaches up to 6 either way.
        particle->position += randomWithin(Vec3(s.x * _maxDeviation.x, s.y * _maxDeviation.y, s.z * _maxDeviation.z));
    }
}

void PARandomiser::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PARandomiser*>(affector);
    target->_maxDeviation = _maxDeviation;
    // Starts the copy with a full clock, as setTimeStep does, instead of the time this one has
    // gathered.
    target->_timeSinceLastUpdate = _timeStep;
    target->_timeStep = _timeStep;
    target->_randomDirection = _randomDirection;
}

} // namespace fw

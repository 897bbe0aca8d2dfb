/*
 * A clock in beginUpdate, running only while the system has live particles, picks the scatter
 * frames, and endUpdate closes them. In between, affectParticle moves about half of the particles
 * after the first, blending the old position with a random target beside the emission position.
 * _update and _first carry this state between the calls, so onFirstParticle has to come before an
 * update's particles.
 */
#include "extensions/Particle3D/PA/affectors/PALineAffector.h"

#include <cmath>

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

using affector_support::cUnit;

PALineAffector* PALineAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PALineAffector(), "Line");
}

void PALineAffector::setMaxDeviation(float deviation)
{
    _maxDeviation = deviation;
    // The factor is the length of the whole scale vector: a deviation of 2 under a scale of (2, 2,
    // 1) becomes 2 * 3 = 6.
    _scaledMaxDeviation = deviation * _affectorScale.length();
}

void PALineAffector::setDrift(float drift)
{
    _drift = drift;
    // Changes together with _drift, since affectParticle uses the two as blend weights that add up
    // to 1.
    _oneMinusDrift = 1.0f - drift;
}

void PALineAffector::handleRescale(const Vec3& scale)
{
    _scaledMaxDeviation = _maxDeviation * scale.length();
}

void PALineAffector::beginUpdate(float deltaTime)
{
    PAParticleSystem3D* system = getSystem();
    if (system && system->getAliveParticleCount() >= 1) {
        _timeSinceLastUpdate += deltaTime;
        if (_timeSinceLastUpdate > _timeStep) {
            if (_timeStep > 0.0f) {
                _timeSinceLastUpdate -= _timeStep;
                // The rest in one go: a sum many steps ahead, or a step too
                // small to change it, would loop for long or for ever.
                if (_timeSinceLastUpdate > _timeStep) {
                    // What repeated subtraction leaves: in (0, step].
                    const float rest = std::fmod(_timeSinceLastUpdate, _timeStep);
                    // With a step of 0.25, a sum of 1.0 is down to 0.75 after the first
                    // subtraction; fmod then gives 0, so a full step of 0.25 is kept.
                    _timeSinceLastUpdate = rest > 0.0f ? rest : _timeStep;
                }
            } else {
                // No step to take away: every frame scatters.
                _timeSinceLastUpdate = 0.0f;
            }
            _update = true;
        }
    }
    if (system) {
        system->rotationOffset(_end);
    }
}

void PALineAffector::endUpdate(float deltaTime)
{
    // _update starts out true, so the very first update scatters whatever the clock says; after
    // this, beginUpdate alone sets it.
    _update = false;
}

void PALineAffector::onFirstParticle(PAParticle3D* particle, float deltaTime)
{
    _first = true;
}

void PALineAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    PAParticleSystem3D* system = getSystem();
    if (system) {
        system->rotationOffset(particle->emissionPosition);
    }
    if (_update && cUnit() > 0.5f && !_first) {
        const float rx = 2.0f * cUnit() - 1.0f;
        const float ry = 2.0f * cUnit() - 1.0f;
        const float rz = 2.0f * cUnit() - 1.0f;
        Vec3 normal;
        // The cross product is at right angles to _end, so the random vector only chooses the
        // angle around the line; the distance comes from a draw of its own below.
        Vec3::cross(_end, Vec3(rx, ry, rz), &normal);
        normal.normalize();
        const Vec3 target = particle->emissionPosition + normal * (_scaledMaxDeviation * cUnit());
        // A drift of 0.25 goes a quarter of the way to the target, while the default of 0 gives
        // back the old position.
        particle->position = target * _drift + particle->position * _oneMinusDrift;
        if (system) {
            system->rotationOffset(particle->position);
        }
    }
    _first = false;
}

void PALineAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PALineAffector*>(affector);
    target->_maxDeviation = _maxDeviation;
    // Worked out anew from the target's own scale rather than copied, so that it fits the scale
    // the target has.
    target->_scaledMaxDeviation = _maxDeviation * target->_affectorScale.length();
    pa_component::copyMembers(this, target, &PALineAffector::_end, &PALineAffector::_timeStep, &PALineAffector::_drift,
                              &PALineAffector::_oneMinusDrift);
}

} // namespace fw

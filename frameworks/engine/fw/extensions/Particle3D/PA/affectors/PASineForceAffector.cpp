/*
 * Runs one phase for the whole affector: beginUpdate advances it and works out the frame's force,
 * which affectParticle then adds to particles, so beginUpdate has to come first.
 */
#include "extensions/Particle3D/PA/affectors/PASineForceAffector.h"

#include <cmath>

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PASineForceAffector* PASineForceAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PASineForceAffector(), "SineForce");
}

void PASineForceAffector::setFrequencyMin(float frequency)
{
    _frequencyMin = frequency;
    // Setting the maximum always overwrites the current frequency, so the order of the two setters
    // matters. With a maximum of 1, a minimum of 2 makes the current frequency 2.
    if (frequency > _frequencyMax) {
        _frequency = frequency;
    }
}

void PASineForceAffector::setFrequencyMax(float frequency)
{
    _frequencyMax = frequency;
    _frequency = frequency;
}

void PASineForceAffector::beginUpdate(float deltaTime)
{
    _angle += _frequency * deltaTime;
    const auto wave = static_cast<float>(std::sin(static_cast<double>(_angle)));
    _scaledVector = _forceVector * deltaTime * wave;
    // The wave above was taken before this wrap. The overshoot is dropped: a phase of 6.4 goes to
    // 0, not to about 0.117.
    if (static_cast<double>(_angle) > pa_component::kTwoPi) {
        _angle = 0.0f;
        if (_frequencyMin != _frequencyMax) {
            _frequency =
                _frequencyMin + (_frequencyMax - _frequencyMin) * static_cast<float>(affector_support::engineUnit());
        }
    }
}

void PASineForceAffector::affectParticle(PAParticle3D* particle, float /*deltaTime*/)
{
    if (_forceApplication == ADD) {
        particle->direction += _scaledVector;
    } else {
        // Averages with the unscaled force, so neither phase nor frame time counts: (2, 0, 0) and
        // force (0, 4, 0) give (1, 2, 0).
        particle->direction = (particle->direction + _forceVector) * 0.5f;
    }
}

void PASineForceAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    pa_component::copyMembers(this, affector, &PASineForceAffector::_frequencyMin, &PASineForceAffector::_frequencyMax,
                              &PASineForceAffector::_frequency, &PASineForceAffector::_angle);
}

} // namespace fw

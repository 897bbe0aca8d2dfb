/*
 * Adds a noise-based force to each particle's direction, taken from a box-shaped field that this
 * affector owns. Settings are kept here as well as in the field, so they can be collected before
 * the field exists; prepareAffector then builds it from them and records its resting corner. Each
 * beginUpdate may shift the box along a sine swing, and affectParticle samples it where it then
 * stands.
 */
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"

#include <cmath>

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAForceFieldAffector* PAForceFieldAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAForceFieldAffector(), "ForceField");
}

PAForceField* PAForceFieldAffector::heldField()
{
    // Null makes keepAndForward store the value without touching the field, which is what the
    // translator relies on while it reads a script.
    return _suppressGeneration ? nullptr : &_forceField;
}

void PAForceFieldAffector::setForceFieldType(ForceFieldType type)
{
    pa_component::keepAndForward(_forceFieldType, type, heldField(), &PAForceField::setForceFieldType);
}

void PAForceFieldAffector::setOctaves(uint16_t octaves)
{
    pa_component::keepAndForward(_octaves, octaves, heldField(), &PAForceField::setOctaves);
}

void PAForceFieldAffector::setFrequency(double frequency)
{
    pa_component::keepAndForward(_frequency, frequency, heldField(), &PAForceField::setFrequency);
}

void PAForceFieldAffector::setAmplitude(double amplitude)
{
    pa_component::keepAndForward(_amplitude, amplitude, heldField(), &PAForceField::setAmplitude);
}

void PAForceFieldAffector::setPersistence(double persistence)
{
    pa_component::keepAndForward(_persistence, persistence, heldField(), &PAForceField::setPersistence);
}

void PAForceFieldAffector::setForceFieldSize(unsigned int forceFieldSize)
{
    pa_component::keepAndForward(_forceFieldSize, forceFieldSize, heldField(), &PAForceField::setForceFieldSize);
}

void PAForceFieldAffector::setWorldSize(const Vec3& worldSize)
{
    pa_component::keepAndForward(_worldSize, worldSize, heldField(), &PAForceField::setWorldSize);
}

void PAForceFieldAffector::setMovement(const Vec3& movement)
{
    _movement = movement;
    // Shares its flag with setMovementFrequency, so the later of the two calls decides whether the
    // field swings.
    _movementSet = movement != Vec3::ZERO;
}

void PAForceFieldAffector::setMovementFrequency(float frequency)
{
    _movementFrequency = frequency;
    // Switches the swing on even if no movement was given; the default vector of 500 along x then
    // applies.
    _movementSet = frequency > 0.0f;
}

void PAForceFieldAffector::handleSystemStart()
{
    // Only the clock is reset. The box stays at its last displaced place until the next
    // beginUpdate that moves it.
    _movementTime = 0.0f;
}

void PAForceFieldAffector::prepareAffector()
{
    _forceField.initialise(_forceFieldType, updateDerivedPosition(), _forceFieldSize, _octaves, _worldSize, _frequency,
                           _amplitude, _persistence);
    // Kept apart from the field's current corner because the swing is always added to this resting
    // place. Adding it to the moved corner would make the box drift away.
    _basePosition = _forceField.getForceFieldPositionBase();
}

void PAForceFieldAffector::beginUpdate(float deltaTime)
{
    // A period of 0 or less (reachable with a zero movement vector given
    // last) never moves the field: the phase would be no number.
    if (!_movementSet || !(_movementFrequency >= deltaTime) || !(_movementFrequency > 0.0f)) {
        return;
    }
    // The guard above ensures that a step is no longer than the period, so taking off one period
    // is enough to wrap the clock: with a period of 5, 4.9 plus 0.2 becomes 5.1 and then 0.1.
    _movementTime += deltaTime;
    if (_movementTime > _movementFrequency) {
        _movementTime -= _movementFrequency;
    }
    // One period is a full sine cycle. With a period of 5, a clock of 1.25 gives the full movement
    // vector, 2.5 gives about none and 3.75 gives the full vector reversed.
    const double phase =
        static_cast<double>(_movementTime) * pa_component::kTwoPi / static_cast<double>(_movementFrequency);
    _displacement = _movement * static_cast<float>(std::sin(phase));
    _forceField.setForceFieldPositionBase(_basePosition + _displacement);
}

void PAForceFieldAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    // _delta is the sampling distance used for the noise difference, not a time step; time enters
    // only in the last line.
    _forceField.determineForce(particle->position, _force, _delta);
    if (_ignoreNegativeX) {
        _force.x = 0.0f;
    }
    if (_ignoreNegativeY) {
        _force.y = 0.0f;
    }
    if (_ignoreNegativeZ) {
        _force.z = 0.0f;
    }
    // Scaled by the step so that the push builds up with time: a force of 0.1, a scale of 400 and
    // a step of 0.02 add 0.8 to the direction.
    particle->direction += _force * (_forceScale * deltaTime);
}

void PAForceFieldAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    // Members are copied directly, not through setters, so nothing reaches the target's field and
    // _movementSet arrives as it stands. Clock, displacement and resting corner are left out
    // because they belong to the running state of each affector.
    pa_component::copyMembers(this, affector, &PAForceFieldAffector::_forceFieldType, &PAForceFieldAffector::_delta,
                              &PAForceFieldAffector::_forceScale, &PAForceFieldAffector::_octaves,
                              &PAForceFieldAffector::_frequency, &PAForceFieldAffector::_amplitude,
                              &PAForceFieldAffector::_persistence, &PAForceFieldAffector::_forceFieldSize,
                              &PAForceFieldAffector::_worldSize, &PAForceFieldAffector::_ignoreNegativeX,
                              &PAForceFieldAffector::_ignoreNegativeY, &PAForceFieldAffector::_ignoreNegativeZ,
                              &PAForceFieldAffector::_movementSet, &PAForceFieldAffector::_movementFrequency,
                              &PAForceFieldAffector::_movement);
}

} // namespace fw

#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"

#include <cmath>

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

namespace {

// A setting the affector keeps and, unless generation waits, hands on to
// its field.
template <class T, class Arg>
void keepAndForward(T& slot, const T& value, bool forward, PAForceField& field, void (PAForceField::*set)(Arg))
{
    slot = value;
    if (forward) {
        (field.*set)(value);
    }
}

} // namespace

PAForceFieldAffector* PAForceFieldAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAForceFieldAffector(), "ForceField");
}

void PAForceFieldAffector::setForceFieldType(ForceFieldType type)
{
    keepAndForward(_forceFieldType, type, !_suppressGeneration, _forceField, &PAForceField::setForceFieldType);
}

void PAForceFieldAffector::setOctaves(uint16_t octaves)
{
    keepAndForward(_octaves, octaves, !_suppressGeneration, _forceField, &PAForceField::setOctaves);
}

void PAForceFieldAffector::setFrequency(double frequency)
{
    keepAndForward(_frequency, frequency, !_suppressGeneration, _forceField, &PAForceField::setFrequency);
}

void PAForceFieldAffector::setAmplitude(double amplitude)
{
    keepAndForward(_amplitude, amplitude, !_suppressGeneration, _forceField, &PAForceField::setAmplitude);
}

void PAForceFieldAffector::setPersistence(double persistence)
{
    keepAndForward(_persistence, persistence, !_suppressGeneration, _forceField, &PAForceField::setPersistence);
}

void PAForceFieldAffector::setForceFieldSize(unsigned int forceFieldSize)
{
    keepAndForward(_forceFieldSize, forceFieldSize, !_suppressGeneration, _forceField,
                   &PAForceField::setForceFieldSize);
}

void PAForceFieldAffector::setWorldSize(const Vec3& worldSize)
{
    keepAndForward(_worldSize, worldSize, !_suppressGeneration, _forceField, &PAForceField::setWorldSize);
}

void PAForceFieldAffector::setMovement(const Vec3& movement)
{
    _movement = movement;
    _movementSet = movement != Vec3::ZERO;
}

void PAForceFieldAffector::setMovementFrequency(float frequency)
{
    _movementFrequency = frequency;
    _movementSet = frequency > 0.0f;
}

void PAForceFieldAffector::handleSystemStart()
{
    _movementTime = 0.0f;
}

void PAForceFieldAffector::prepareAffector()
{
    _forceField.initialise(_forceFieldType, updateDerivedPosition(), _forceFieldSize, _octaves, _worldSize, _frequency,
                           _amplitude, _persistence);
    _basePosition = _forceField.getForceFieldPositionBase();
}

void PAForceFieldAffector::beginUpdate(float deltaTime)
{
    // A period of 0 or less (reachable with a zero movement vector given
    // last) never moves the field: the phase would be no number.
    if (!_movementSet || !(_movementFrequency >= deltaTime) || !(_movementFrequency > 0.0f)) {
        return;
    }
    _movementTime += deltaTime;
    if (_movementTime > _movementFrequency) {
        _movementTime -= _movementFrequency;
    }
    const double phase =
        static_cast<double>(_movementTime) * pa_component::kTwoPi / static_cast<double>(_movementFrequency);
    _displacement = _movement * static_cast<float>(std::sin(phase));
    _forceField.setForceFieldPositionBase(_basePosition + _displacement);
}

void PAForceFieldAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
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
    particle->direction += _force * (_forceScale * deltaTime);
}

void PAForceFieldAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAForceFieldAffector*>(affector);
    target->_forceFieldType = _forceFieldType;
    target->_delta = _delta;
    target->_forceScale = _forceScale;
    target->_octaves = _octaves;
    target->_frequency = _frequency;
    target->_amplitude = _amplitude;
    target->_persistence = _persistence;
    target->_forceFieldSize = _forceFieldSize;
    target->_worldSize = _worldSize;
    target->_ignoreNegativeX = _ignoreNegativeX;
    target->_ignoreNegativeY = _ignoreNegativeY;
    target->_ignoreNegativeZ = _ignoreNegativeZ;
    target->_movementSet = _movementSet;
    target->_movementFrequency = _movementFrequency;
    target->_movement = _movement;
}

} // namespace fw

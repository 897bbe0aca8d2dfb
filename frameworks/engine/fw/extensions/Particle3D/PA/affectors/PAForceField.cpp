#include "extensions/Particle3D/PA/affectors/PAForceField.h"

#include "extensions/Particle3D/PA/affectors/PARealTimeForceFieldCalculationFactory.h"

namespace fw {

void PAForceField::initialise(ForceFieldType type, const Vec3& position, unsigned int forceFieldSize, uint16_t octaves,
                              const Vec3& worldSize, double frequency, double amplitude, double persistence)
{
    initialise(type, forceFieldSize, octaves, worldSize, frequency, amplitude, persistence);
    _forceFieldPositionBase = position - worldSize * 0.5f;
}

void PAForceField::initialise(ForceFieldType type, unsigned int forceFieldSize, uint16_t octaves, const Vec3& worldSize,
                              double frequency, double amplitude, double persistence)
{
    _forceFieldType = type;
    if (type == REALTIME) {
        _factory = std::make_unique<PARealTimeForceFieldCalculationFactory>();
    }
    if (_factory) {
        _factory->generate(forceFieldSize, octaves, worldSize, frequency, amplitude, persistence);
    }
}

void PAForceField::setForceFieldType(ForceFieldType type)
{
    _forceFieldType = type;
    if (_factory) {
        initialise(type, _forceFieldSize, _octaves, _worldSize, _frequency, _amplitude, _persistence);
    }
}

void PAForceField::setOctaves(uint16_t octaves)
{
    _octaves = octaves;
    if (_factory) {
        _factory->setOctaves(octaves);
    }
}

void PAForceField::setFrequency(double frequency)
{
    _frequency = frequency;
    if (_factory) {
        _factory->setFrequency(frequency);
    }
}

void PAForceField::setAmplitude(double amplitude)
{
    _amplitude = amplitude;
    if (_factory) {
        _factory->setAmplitude(amplitude);
    }
}

void PAForceField::setPersistence(double persistence)
{
    _persistence = persistence;
    if (_factory) {
        _factory->setPersistence(persistence);
    }
}

void PAForceField::setForceFieldSize(unsigned int forceFieldSize)
{
    _forceFieldSize = forceFieldSize;
    if (_factory) {
        _factory->setForceFieldSize(forceFieldSize);
    }
}

void PAForceField::setWorldSize(const Vec3& worldSize)
{
    _worldSize = worldSize;
    if (_factory) {
        _factory->setWorldSize(worldSize);
    }
}

void PAForceField::determineForce(const Vec3& position, Vec3& force, float delta)
{
    force = Vec3::ZERO;
    if (_factory) {
        _factory->determineForce(position - _forceFieldPositionBase, force, delta);
    }
}

} // namespace fw

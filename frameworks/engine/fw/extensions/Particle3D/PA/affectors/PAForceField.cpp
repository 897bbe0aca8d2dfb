/*
 * Evaluates a force at a world position by shifting the point into the field's box and asking a
 * factory for the value there. initialise creates the factory and places the box; until then the
 * setters only store their values and determineForce gives zero. Afterwards each setter also
 * passes its value to the factory, which may generate the field again.
 */
#include "extensions/Particle3D/PA/affectors/PAForceField.h"

#include "extensions/Particle3D/PA/affectors/PARealTimeForceFieldCalculationFactory.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

void PAForceField::initialise(ForceFieldType type, const Vec3& position, unsigned int forceFieldSize, uint16_t octaves,
                              const Vec3& worldSize, double frequency, double amplitude, double persistence)
{
    // The overload without a position sets up the factory but leaves the box where it is, so the
    // corner is worked out here.
    initialise(type, forceFieldSize, octaves, worldSize, frequency, amplitude, persistence);
    // Moves from centre to minimum corner: a centre at x 100 with a width of 500 gives -150, and a
    // particle at the centre is then 250 into the box.
    _forceFieldPositionBase = position - worldSize * 0.5f;
}

void PAForceField::initialise(ForceFieldType type, unsigned int forceFieldSize, uint16_t octaves, const Vec3& worldSize,
                              double frequency, double amplitude, double persistence)
{
    _forceFieldType = type;
    if (type == REALTIME) {
        // A fresh factory replaces any earlier one, so pointers obtained from getFactory before
        // this call are no longer valid.
        _factory = std::make_unique<PARealTimeForceFieldCalculationFactory>();
    }
    // Still empty when the type is MATRIX and no factory was made before; the field then goes on
    // giving no force.
    if (_factory) {
        _factory->generate(forceFieldSize, octaves, worldSize, frequency, amplitude, persistence);
    }
}

void PAForceField::setForceFieldType(ForceFieldType type)
{
    _forceFieldType = type;
    if (_factory) {
        // Passes the field's own stored settings and leaves the box's corner unchanged.
        initialise(type, _forceFieldSize, _octaves, _worldSize, _frequency, _amplitude, _persistence);
    }
}

void PAForceField::setOctaves(uint16_t octaves)
{
    pa_component::keepAndForward(_octaves, octaves, _factory.get(), &PAForceFieldCalculationFactory::setOctaves);
}

void PAForceField::setFrequency(double frequency)
{
    pa_component::keepAndForward(_frequency, frequency, _factory.get(), &PAForceFieldCalculationFactory::setFrequency);
}

void PAForceField::setAmplitude(double amplitude)
{
    pa_component::keepAndForward(_amplitude, amplitude, _factory.get(), &PAForceFieldCalculationFactory::setAmplitude);
}

void PAForceField::setPersistence(double persistence)
{
    pa_component::keepAndForward(_persistence, persistence, _factory.get(),
                                 &PAForceFieldCalculationFactory::setPersistence);
}

void PAForceField::setForceFieldSize(unsigned int forceFieldSize)
{
    pa_component::keepAndForward(_forceFieldSize, forceFieldSize, _factory.get(),
                                 &PAForceFieldCalculationFactory::setForceFieldSize);
}

void PAForceField::setWorldSize(const Vec3& worldSize)
{
    pa_component::keepAndForward(_worldSize, worldSize, _factory.get(), &PAForceFieldCalculationFactory::setWorldSize);
}

void PAForceField::determineForce(const Vec3& position, Vec3& force, float delta)
{
    // Cleared first because the factory may return without writing, as the real-time one does for
    // a point outside the box.
    force = Vec3::ZERO;
    if (_factory) {
        _factory->determineForce(position - _forceFieldPositionBase, force, delta);
    }
}

} // namespace fw

/*
 * Keeps the noise settings and turns a point in the field's box into a force by comparing noise
 * values on either side of it. A changed setting is stored first and then takes effect through the
 * virtual generate, which refreshes the noise and the box scale. determineForce relies on that
 * scale, so generate has to run before it.
 */
#include "extensions/Particle3D/PA/affectors/PAForceFieldCalculationFactory.h"

#include "extensions/Particle3D/PA/affectors/PARealTimeForceFieldCalculationFactory.h"

namespace fw {

void PAForceFieldCalculationFactory::setOctaves(uint16_t octaves)
{
    _octaves = octaves;
    // Must follow the assignment, since regenerate reads its arguments from the members.
    regenerate();
}

void PAForceFieldCalculationFactory::setFrequency(double frequency)
{
    _frequency = frequency;
    regenerate();
}

void PAForceFieldCalculationFactory::setAmplitude(double amplitude)
{
    _amplitude = amplitude;
    regenerate();
}

void PAForceFieldCalculationFactory::setPersistence(double persistence)
{
    _persistence = persistence;
    regenerate();
}

void PAForceFieldCalculationFactory::setForceFieldSize(unsigned int forceFieldSize)
{
    if (forceFieldSize != 0) {
        // Passes the size directly because it is not stored; a later regenerate uses
        // getForceFieldSize instead, which is 1 in this class.
        generate(forceFieldSize, _octaves, _worldSize, _frequency, _amplitude, _persistence);
    }
}

void PAForceFieldCalculationFactory::setWorldSize(const Vec3& worldSize)
{
    if (worldSize == Vec3::ZERO) {
        return;
    }
    _worldSize = worldSize;
    regenerate();
}

// The grid size is unused because the noise is computed on demand and no grid is filled.
void PARealTimeForceFieldCalculationFactory::generate(unsigned int /*forceFieldSize*/, uint16_t octaves,
                                                      const Vec3& worldSize, double frequency, double amplitude,
                                                      double persistence)
{
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    _worldSize = worldSize;
    _noise.initialise(octaves, frequency, amplitude, persistence);
    if (worldSize != Vec3::ZERO) {
        // Reciprocal of the box size, so that mapping a point needs only multiplications: a width
        // of 500 gives 0.002, and 250 into the box maps to 0.5. With a zero size the previous
        // scale stays.
        _mapScale = Vec3(1.0f / worldSize.x, 1.0f / worldSize.y, 1.0f / worldSize.z);
    }
}

void PARealTimeForceFieldCalculationFactory::determineForce(const Vec3& position, Vec3& force, float delta)
{
    const Vec3 m(_mapScale.x * position.x, _mapScale.y * position.y, _mapScale.z * position.z);
    _mappedPosition = m;
    // Written so that a coordinate that is no number counts as outside.
    if (!(m.x >= 0.0f && m.x <= 1.0f && m.y >= 0.0f && m.y <= 1.0f && m.z >= 0.0f && m.z <= 1.0f)) {
        // Leaves force as the caller passed it, so the caller has to clear it beforehand.
        return;
    }
    // Only the point itself is bound to the unit cube; its samples may lie outside. With x at 0.5
    // and a delta of 1 they are taken at 1.5 and -0.5.
    const float xPlus = m.x + delta;
    const float xMinus = m.x - delta;
    const float yPlus = m.y + delta;
    const float yMinus = m.y - delta;
    const float zPlus = m.z + delta;
    const float zMinus = m.z - delta;
    // A difference across twice delta that is not divided by that distance, so delta affects the
    // strength of the force as well as its smoothness.
    force.x = static_cast<float>(_noise.noise(xPlus, m.y, m.z) - _noise.noise(xMinus, m.y, m.z));
    force.y = static_cast<float>(_noise.noise(m.x, yPlus, m.z) - _noise.noise(m.x, yMinus, m.z));
    force.z = static_cast<float>(_noise.noise(m.x, m.y, zPlus) - _noise.noise(m.x, m.y, zMinus));
}

} // namespace fw

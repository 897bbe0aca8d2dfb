// Evaluates the noise afresh for every point asked: six noise values per
// force, by central differences, and nothing stored per point.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAForceFieldCalculationFactory.h"

namespace fw {

class PARealTimeForceFieldCalculationFactory : public PAForceFieldCalculationFactory {
public:
    // Keeps the settings and makes the map scale from the world size (a
    // zero size keeps the old scale); the size is not used.
    void generate(unsigned int forceFieldSize, uint16_t octaves, const Vec3& worldSize, double frequency,
                  double amplitude, double persistence) override;
    // Outside the unit cube the force stays as it was (zero).
    void determineForce(const Vec3& position, Vec3& force, float delta) override;
};

} // namespace fw

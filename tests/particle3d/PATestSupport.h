// What several particle tests share: the component-wise comparison of
// vectors (with a tolerance, or with a label that names the vector in a
// failure) and one update of an affector.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "math/Vec3.h"

namespace pa_test {

inline void expectNear(const fw::Vec3& actual, const fw::Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

inline void expectNear(const fw::Vec3& actual, const fw::Vec3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Hands particles to an affector as the system does in one update: the
// frame hooks around them, the first one also through onFirstParticle.
inline void runFrame(fw::PAAffector* affector, const std::vector<fw::PAParticle3D*>& particles, float dt)
{
    affector->beginUpdate(dt);
    bool first = true;
    for (fw::PAParticle3D* particle : particles) {
        affector->processParticle(particle, first, dt);
        first = false;
    }
    affector->endUpdate(dt);
}

// One update of an affector over a single particle.
inline void runFrame(fw::PAAffector* affector, fw::PAParticle3D* particle, float dt)
{
    runFrame(affector, std::vector<fw::PAParticle3D*>{particle}, dt);
}

} // namespace pa_test

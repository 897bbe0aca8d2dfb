// Fractal improved gradient noise: the sum over octaves of the absolute
// value of single-octave noise, each octave at twice the frequency and
// the persistence times the amplitude of the one before. There is no
// seed: the same settings and point always give the same value.
#pragma once

#include <cstdint>

namespace fw {

class PANoise3D {
public:
    PANoise3D() = default;
    virtual ~PANoise3D() = default;

    // Stores the settings and fills the permutation table.
    void initialise(uint16_t octaves, double frequency = 1.0, double amplitude = 1.0, double persistence = 1.0);
    // 0 without octaves. Octaves whose coordinates or amplitude grew past
    // what a number holds add nothing.
    double noise(double x, double y, double z) const;

    uint16_t getOctaves() const { return _octaves; }
    // One octave of noise at the point, in [-1, 1].
    double singleOctave(double x, double y, double z) const;

private:
    int32_t _permutation[512] = {};
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
};

} // namespace fw

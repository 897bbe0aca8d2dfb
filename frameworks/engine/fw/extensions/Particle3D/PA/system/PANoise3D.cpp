#include "extensions/Particle3D/PA/system/PANoise3D.h"

#include <cmath>

namespace fw {

namespace {

// The permutation of the reference implementation of improved noise.
constexpr int32_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The unit gradient directions of the twelve cube edges (and four of them
// again), by the low four bits of a hash.
constexpr double kGradients[16][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                      {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                      {1, 1, 0},  {0, -1, 1},  {-1, 1, 0}, {0, -1, -1}};

double fade(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

double grad(int32_t hash, double x, double y, double z)
{
    const double* g = kGradients[hash & 15];
    return g[0] * x + g[1] * y + g[2] * z;
}

// The lattice cell of a coordinate, modulo 256, for any finite value.
int32_t cell(double floored)
{
    if (floored > -2147483648.0 && floored < 2147483647.0) {
        return static_cast<int32_t>(floored) & 255;
    }
    double wrapped = std::fmod(floored, 256.0);
    if (wrapped < 0.0) {
        wrapped += 256.0;
    }
    return static_cast<int32_t>(wrapped);
}

bool finite(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

} // namespace

void PANoise3D::initialise(uint16_t octaves, double frequency, double amplitude, double persistence)
{
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    for (int i = 0; i < 256; ++i) {
        _permutation[i] = kPermutation[i];
        _permutation[i + 256] = kPermutation[i];
    }
}

double PANoise3D::singleOctave(double x, double y, double z) const
{
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const double fz = std::floor(z);
    const int32_t X = cell(fx);
    const int32_t Y = cell(fy);
    const int32_t Z = cell(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x);
    const double v = fade(y);
    const double w = fade(z);
    const int32_t* p = _permutation;
    const int32_t A = p[X] + Y;
    const int32_t AA = p[A] + Z;
    const int32_t AB = p[A + 1] + Z;
    const int32_t B = p[X + 1] + Y;
    const int32_t BA = p[B] + Z;
    const int32_t BB = p[B + 1] + Z;
    return lerp(w,
                lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
                     lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

double PANoise3D::noise(double x, double y, double z) const
{
    double sum = 0.0;
    double f = _frequency;
    double a = _amplitude;
    for (uint16_t octave = 0; octave < _octaves; ++octave) {
        const double sx = f * x;
        const double sy = f * y;
        const double sz = f * z;
        if (!finite(sx, sy, sz) || !std::isfinite(a)) {
            // Every later octave is further out still.
            break;
        }
        sum += a * std::fabs(singleOctave(sx, sy, sz));
        a *= _persistence;
        f *= 2.0;
    }
    return sum;
}

} // namespace fw

/*
 * Defines the Vec4 constants, colour unpacking from a 32-bit value and the componentwise clamp.
 */
#include "math/Vec4.h"

namespace fw {

const Vec4 Vec4::ZERO(0.0f, 0.0f, 0.0f, 0.0f);
const Vec4 Vec4::ONE(1.0f, 1.0f, 1.0f, 1.0f);

Vec4 Vec4::fromColor(uint32_t color)
{
    float parts[4];
    for (int i = 0; i < 4; ++i) {
        // The shift runs 24, 16, 8, 0, highest byte first: 0xFF000080 gives (1, 0, 0, 128 / 255).
        parts[i] = static_cast<float>((color >> (24 - 8 * i)) & 0xff) / 255.0f;
    }
    return Vec4(parts);
}

void Vec4::clamp(const Vec4& min, const Vec4& max)
{
    // Pointers to the members, so the loop changes this vector in place.
    float* c[4] = {&x, &y, &z, &w};
    const float lo[4] = {min.x, min.y, min.z, min.w};
    const float hi[4] = {max.x, max.y, max.z, max.w};
    for (int i = 0; i < 4; ++i) {
        if (*c[i] < lo[i]) {
            *c[i] = lo[i];
        }
        // Tested last, so max wins where min exceeds max.
        if (*c[i] > hi[i]) {
            *c[i] = hi[i];
        }
    }
}

} // namespace fw

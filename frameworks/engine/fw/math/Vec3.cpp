/*
 * Defines the Vec3 constants, colour unpacking, the cross product and normalising, where
 * getNormalized runs normalize on a copy.
 */
#include "math/Vec3.h"

#include "math/MathBase.h"
#include "math/UnitLength.h"

namespace fw {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);
const Vec3 Vec3::ONE(1.0f, 1.0f, 1.0f);
const Vec3 Vec3::UNIT_X(1.0f, 0.0f, 0.0f);
const Vec3 Vec3::UNIT_Y(0.0f, 1.0f, 0.0f);
const Vec3 Vec3::UNIT_Z(0.0f, 0.0f, 1.0f);

Vec3 Vec3::fromColor(uint32_t color)
{
    // Bits above the low 24 are ignored; 0xFF8000 gives (1, 128 / 255, 0), about (1, 0.502, 0).
    return Vec3(static_cast<float>((color >> 16) & 0xff) / 255.0f, static_cast<float>((color >> 8) & 0xff) / 255.0f,
                static_cast<float>(color & 0xff) / 255.0f);
}

void Vec3::cross(const Vec3& v)
{
    // Passing this as both operand and destination relies on the static overload computing all
    // components before it writes.
    cross(*this, v, this);
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst)
{
    // Read everything first: dst may be a or b.
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    dst->set(cx, cy, cz);
}

void Vec3::normalize()
{
    // For (0, 3, 4) the squared length is 25 and the factor 0.2, giving (0, 0.6, 0.8).
    const float n = unitLengthScale(x * x + y * y + z * z);
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const
{
    Vec3 v(*this);
    v.normalize();
    return v;
}

} // namespace fw

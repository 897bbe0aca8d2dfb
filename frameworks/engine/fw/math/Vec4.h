// Four-component float vector: homogeneous points and RGBA colours.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/Float4.h"

namespace fw {

// Adds vector arithmetic to the four components held by Float4. All four are treated alike: w gets
// no special handling as a homogeneous coordinate or as alpha, so adding two points also adds
// their w.
class Vec4 : public Float4 {
public:
    constexpr Vec4() : Float4(0.0f, 0.0f, 0.0f, 0.0f) {}
    constexpr Vec4(float xx, float yy, float zz, float ww) : Float4(xx, yy, zz, ww) {}
    // Reads four floats.
    explicit Vec4(const float* array) : Float4(array) {}

    using Float4::set;
    // Declaring this overload would hide the base class's set functions, which is why the using
    // declaration above is needed.
    void set(const Vec4& v) { *this = v; }
    void setZero() { x = y = z = w = 0.0f; }

    // The bytes of 0xRRGGBBAA, each divided by 255, into x, y, z, w.
    static Vec4 fromColor(uint32_t color);

    float length() const { return std::sqrt(lengthSquared()); }
    // Includes w, so the point (0, 3, 4, 1) has squared length 26, not 25.
    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    // Works in place and returns nothing; operator+= calls it and adds the chaining. subtract and
    // scale pair with their operators in the same way.
    void add(const Vec4& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
    }
    void subtract(const Vec4& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
    }
    void scale(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
    }
    // Each component raised to min's, then lowered to max's.
    void clamp(const Vec4& min, const Vec4& max);

    Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vec4 operator-() const { return Vec4(-x, -y, -z, -w); }
    Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    // No check for zero: s must be non-zero for a finite result.
    Vec4 operator/(float s) const { return Vec4(x / s, y / s, z / s, w / s); }
    Vec4& operator+=(const Vec4& v)
    {
        add(v);
        return *this;
    }
    Vec4& operator-=(const Vec4& v)
    {
        subtract(v);
        return *this;
    }
    Vec4& operator*=(float s)
    {
        scale(s);
        return *this;
    }
    // Exact comparison on all four components, w included; a NaN in any of them makes the vectors
    // unequal.
    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vec4& v) const { return !(*this == v); }

    static const Vec4 ZERO;
    static const Vec4 ONE;
};

// Forwards to the member operator so that the scalar may stand on the left.
inline Vec4 operator*(float s, const Vec4& v)
{
    return v * s;
}

} // namespace fw

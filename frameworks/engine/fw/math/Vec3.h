// Three-component float vector: positions, directions, scales, colours.
#pragma once

#include <cmath>
#include <cstdint>

namespace fw {

// A plain value type with public components and no invariant: nothing keeps a direction at unit
// length, so code that needs one must call normalize itself.
class Vec3 {
public:
    float x;
    float y;
    float z;

    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    // Reads three floats.
    explicit Vec3(const float* array) : x(array[0]), y(array[1]), z(array[2]) {}

    void set(float xx, float yy, float zz)
    {
        x = xx;
        y = yy;
        z = zz;
    }
    // The array must hold at least three floats; neither null nor length is checked.
    void set(const float* array)
    {
        x = array[0];
        y = array[1];
        z = array[2];
    }
    void set(const Vec3& v)
    {
        x = v.x;
        y = v.y;
        z = v.z;
    }
    void setZero() { x = y = z = 0.0f; }
    // An exact test: -0 counts as zero, but a tiny rounding remainder does not.
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    // The red, green and blue bytes of 0xRRGGBB, each divided by 255.
    static Vec3 fromColor(uint32_t color);

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Needs no square root, so it suits comparing lengths: compare it with the squared limit, such
    // as 25 for a length of 5.
    float lengthSquared() const { return x * x + y * y + z * z; }
    float distance(const Vec3& v) const { return (v - *this).length(); }
    float distanceSquared(const Vec3& v) const { return (v - *this).lengthSquared(); }
    // Equals the cosine of the angle between the two only when both have unit length.
    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }

    // this = this × v.
    void cross(const Vec3& v);
    // dst = a × b; dst may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
    // The sum is built as a temporary before it is assigned, so dst may be a or b; subtract works
    // the same way.
    static void add(const Vec3& a, const Vec3& b, Vec3* dst) { *dst = a + b; }
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst) { *dst = a - b; }

    // A vector of length exactly 1 is left bit-for-bit as it is and a
    // (nearly) zero vector stays as it is.
    void normalize();
    // Leaves this vector unchanged and returns a normalised copy.
    Vec3 getNormalized() const;

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    // Divides each component with no check for zero, so s must be non-zero for a finite result.
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vec3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vec3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Exact comparison with no tolerance: results that differ by rounding are unequal, and a
    // vector holding a NaN does not even equal itself.
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    // Defined in Vec3.cpp through the constexpr constructor with constant arguments, so they are
    // set before any dynamic initialisation runs and other static objects may use them.
    static const Vec3 ZERO;
    static const Vec3 ONE;
    static const Vec3 UNIT_X;
    static const Vec3 UNIT_Y;
    static const Vec3 UNIT_Z;
};

// Allows the scalar on the left; the member operator covers only v * s.
inline Vec3 operator*(float s, const Vec3& v)
{
    return Vec3(v.x * s, v.y * s, v.z * s);
}

} // namespace fw

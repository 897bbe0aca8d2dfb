// Two-component float vector: positions, directions, anchor points.
#pragma once

#include <cmath>

namespace fw {

class Vec2 {
public:
    float x;
    float y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}
    // Reads two floats.
    explicit Vec2(const float* array) : x(array[0]), y(array[1]) {}

    void set(float xx, float yy)
    {
        x = xx;
        y = yy;
    }
    void set(const float* array)
    {
        x = array[0];
        y = array[1];
    }
    void set(const Vec2& v)
    {
        x = v.x;
        y = v.y;
    }
    void setZero() { x = y = 0.0f; }
    bool isZero() const { return x == 0.0f && y == 0.0f; }

    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& v) const { return (v - *this).length(); }
    float distanceSquared(const Vec2& v) const { return (v - *this).lengthSquared(); }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // z of the 3D cross product of (x, y, 0) and (v.x, v.y, 0).
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }
    // A quarter turn counter-clockwise.
    Vec2 getPerp() const { return Vec2(-y, x); }

    // A vector of length exactly 1 is left bit-for-bit as it is and a
    // (nearly) zero vector stays as it is.
    void normalize();
    Vec2 getNormalized() const;

    // Both components closer than the float epsilon.
    bool equals(const Vec2& v) const;
    // Rotated about the pivot by the angle in radians.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

    // Whether the lines through A, B and through C, D cross. S receives the
    // hit's parameter along AB and T along CD, each only when given; neither
    // is written when the answer is false. Segment tests (both in [0, 1]) are
    // left to callers.
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S = nullptr,
                                float* T = nullptr);

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison; use equals for the fuzzy one.
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
    // Anchor points of the unit square.
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v)
{
    return Vec2(v.x * s, v.y * s);
}

} // namespace fw

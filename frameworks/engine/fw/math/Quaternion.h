// Rotation as a quaternion: x, y, z the vector part, w the scalar part.
#pragma once

#include "math/Float4.h"
#include "math/Vec3.h"

namespace fw {

class Mat4;

class Quaternion : public Float4 {
public:
    // The identity rotation.
    constexpr Quaternion() : Float4(0.0f, 0.0f, 0.0f, 1.0f) {}
    constexpr Quaternion(float xx, float yy, float zz, float ww) : Float4(xx, yy, zz, ww) {}
    // Reads four floats x, y, z, w.
    explicit Quaternion(const float* array) : Float4(array) {}
    // The rotation part of the matrix.
    explicit Quaternion(const Mat4& m);
    // Rotation by angle (radians) about the axis, normalised first.
    Quaternion(const Vec3& axis, float angle);

    using Float4::set;
    void set(const Mat4& m);
    void set(const Vec3& axis, float angle);
    void set(const Quaternion& q) { *this = q; }
    void setIdentity() { *this = Quaternion(); }

    static const Quaternion& identity();
    static const Quaternion& zero();
    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);

    void conjugate()
    {
        x = -x;
        y = -y;
        z = -z;
    }
    Quaternion getConjugated() const { return Quaternion(-x, -y, -z, w); }
    // False, with the quaternion unchanged, when its length is (near) zero.
    bool inverse();
    Quaternion getInversed() const;
    void normalize();
    Quaternion getNormalized() const;

    // this = this · q (Hamilton product).
    void multiply(const Quaternion& q) { multiply(*this, q, this); }
    // dst = q1 · q2; dst may be q1 or q2.
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);

    // Componentwise blend, not normalised; t = 0 and t = 1 give the inputs.
    static void lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    // Spherical blend along the shorter arc; t in [0, 1]. t = 0 and t = 1
    // give the inputs exactly.
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);

    // The vector rotated by this (unit) quaternion.
    Vec3 operator*(const Vec3& v) const;
    Quaternion operator*(const Quaternion& q) const
    {
        Quaternion r;
        multiply(*this, q, &r);
        return r;
    }
    Quaternion& operator*=(const Quaternion& q)
    {
        multiply(q);
        return *this;
    }
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

} // namespace fw

// 4×4 float matrix, column-major with column vectors: element = column * 4 +
// row, translation in elements 12 to 14, the layout GL takes for uniforms.
#pragma once

#include <cstdint>
#include <cstring>

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fw {

class Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Takes the numbers row by row as they are written on paper (m11, m12,
    // m13, m14, m21, ...) and stores them transposed into the column-major
    // layout.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                   float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44}
    {
    }
    // Copies 16 floats already in the column-major layout.
    explicit Mat4(const float* array) { set(array); }

    void set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    void set(const float* array);
    void set(const Mat4& other) { *this = other; }
    void setIdentity() { *this = IDENTITY; }
    void setZero() { *this = ZERO; }
    bool isIdentity() const { return *this == IDENTITY; }

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                             float upY, float upZ, Mat4* dst);
    // Field of view in degrees. A field of view whose half-angle tangent is
    // undefined (0, 180 degrees) leaves dst untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                            Mat4* dst);
    static void createScale(float sx, float sy, float sz, Mat4* dst);
    static void createScale(const Vec3& scale, Mat4* dst) { createScale(scale.x, scale.y, scale.z, dst); }
    // The quaternion is used as given, not normalised.
    static void createRotation(const Quaternion& q, Mat4* dst);
    // Angle in radians about the axis.
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createTranslation(const Vec3& t, Mat4* dst) { createTranslation(t.x, t.y, t.z, dst); }

    // Splits into scale, rotation and translation; any output may be null.
    // A mirrored matrix reports a negative z scale. False when a rotation was
    // asked for and an axis has (near) zero length: scale and translation
    // are written, the rotation is not.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }
    void getScale(Vec3* scale) const { decompose(scale, nullptr, nullptr); }
    void getTranslation(Vec3* translation) const { decompose(nullptr, nullptr, translation); }

    float determinant() const;
    // False, with the matrix unchanged, when it is singular.
    bool inverse();
    // An inverted copy; a singular matrix comes back unchanged.
    Mat4 getInversed() const;

    void transpose();
    Mat4 getTransposed() const;

    // this = this × other.
    void multiply(const Mat4& other) { multiply(*this, other, this); }
    void multiply(float scalar);
    // dst = m1 × m2; dst may be either input.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

    // Whether the matrix keeps every point in its plane of constant z, the
    // shape a 2D node's matrices have: x and y are an affine map of x and y
    // alone, z is only scaled, and there is no perspective (elements 2, 3, 6,
    // 7, 8, 9, 11 and 14 are 0 and element 15 is 1).
    bool isFlat() const
    {
        // The eight zeros tested at once on their bits, with the sign bit
        // shifted out so that -0 counts as 0 (a NaN or any other value
        // leaves a bit set).
        static constexpr int kZeros[8] = {2, 3, 6, 7, 8, 9, 11, 14};
        uint32_t bits = 0;
        for (int i : kZeros) {
            uint32_t element;
            std::memcpy(&element, &m[i], sizeof(element));
            bits |= element << 1;
        }
        return bits == 0 && m[15] == 1.0f;
    }
    // dst = m1 × m2 for two flat matrices, computing only the elements that
    // are not 0 or 1, with the same arithmetic as multiply (the terms left
    // out are zeros); dst may be either input.
    static void multiplyFlat(const Mat4& m1, const Mat4& m2, Mat4* dst)
    {
        const float* a = m1.m;
        const float* b = m2.m;
        const float r0 = a[0] * b[0] + a[4] * b[1];
        const float r1 = a[1] * b[0] + a[5] * b[1];
        const float r4 = a[0] * b[4] + a[4] * b[5];
        const float r5 = a[1] * b[4] + a[5] * b[5];
        const float r10 = a[10] * b[10];
        const float r12 = a[0] * b[12] + a[4] * b[13] + a[12];
        const float r13 = a[1] * b[12] + a[5] * b[13] + a[13];
        float* out = dst->m;
        out[0] = r0;
        out[1] = r1;
        out[2] = 0.0f;
        out[3] = 0.0f;
        out[4] = r4;
        out[5] = r5;
        out[6] = 0.0f;
        out[7] = 0.0f;
        out[8] = 0.0f;
        out[9] = 0.0f;
        out[10] = r10;
        out[11] = 0.0f;
        out[12] = r12;
        out[13] = r13;
        out[14] = 0.0f;
        out[15] = 1.0f;
    }
    // dst = m1 × m2, through multiplyFlat when both are flat.
    static void multiplyAffine(const Mat4& m1, const Mat4& m2, Mat4* dst)
    {
        if (m1.isFlat() && m2.isFlat()) {
            multiplyFlat(m1, m2, dst);
        } else {
            multiply(m1, m2, dst);
        }
    }

    // this = this × rotation(q).
    void rotate(const Quaternion& q);
    void rotate(const Quaternion& q, Mat4* dst) const;
    void rotate(const Vec3& axis, float angle);
    void rotateZ(float angle);
    // this = this × scale.
    void scale(float value) { scale(value, value, value); }
    void scale(float sx, float sy, float sz);
    void scale(const Vec3& s) { scale(s.x, s.y, s.z); }
    // this = this × translation.
    void translate(float x, float y, float z);
    void translate(const Vec3& t) { translate(t.x, t.y, t.z); }

    // The first three components of this × (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // Directions (w = 0): translation does not move them.
    void transformVector(Vec3* vector) const { transformVector(*vector, vector); }
    void transformVector(const Vec3& vector, Vec3* dst) const
    {
        transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
    }
    // Points (w = 1).
    void transformPoint(Vec3* point) const { transformPoint(*point, point); }
    void transformPoint(const Vec3& point, Vec3* dst) const { transformVector(point.x, point.y, point.z, 1.0f, dst); }
    // All four components.
    void transformVector(Vec4* vector) const { transformVector(*vector, vector); }
    void transformVector(const Vec4& vector, Vec4* dst) const;

    Mat4 operator*(const Mat4& other) const
    {
        Mat4 r;
        multiply(*this, other, &r);
        return r;
    }
    Mat4& operator*=(const Mat4& other)
    {
        multiply(other);
        return *this;
    }
    Vec3 operator*(const Vec3& point) const
    {
        Vec3 r;
        transformPoint(point, &r);
        return r;
    }
    Vec4 operator*(const Vec4& v) const
    {
        Vec4 r;
        transformVector(v, &r);
        return r;
    }
    bool operator==(const Mat4& other) const;
    bool operator!=(const Mat4& other) const { return !(*this == other); }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

} // namespace fw

/*
 * Builds, combines, inverts and takes apart 4×4 matrices stored column by column, with the
 * translation in elements 12 to 14. The static create functions write a complete matrix to dst,
 * except that createPerspective can return without writing. The rotate, scale and translate
 * members build such a matrix in a local and multiply the current one by it, so the order of calls
 * matters. Products, transposes and vector transforms are passed to MathUtil, often with the same
 * array as input and output.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#include "math/MathBase.h"
#include "math/MathUtil.h"

namespace fw {

// createScale, createTranslation and the single-axis rotations start from this and fill in a few
// elements, so the default constructor has to produce the identity.
const Mat4 Mat4::IDENTITY;
const Mat4 Mat4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

void Mat4::set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
               float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    *this = Mat4(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
}

void Mat4::set(const float* array)
{
    // The array must hold 16 floats in storage order and must not overlap this matrix, since
    // memcpy does not allow overlap.
    std::memcpy(m, array, sizeof(m));
}

bool Mat4::operator==(const Mat4& other) const
{
    // Exact comparison with no tolerance; a NaN element makes a matrix unequal even to itself.
    for (int i = 0; i < 16; ++i) {
        if (m[i] != other.m[i]) {
            return false;
        }
    }
    return true;
}

// Builds a view matrix whose rows are the camera's axes. eye and target must differ, and up must
// not be parallel to the line between them, or the cross product gives no x axis.
void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    Vec3 upN(up);
    upN.normalize();

    Vec3 zaxis;
    // z points from the target back to the eye, so the camera looks along -z. With the eye at (0,
    // 0, 5), the target at the origin and up along y, d[14] is -5 and the target lands at z = -5.
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(upN, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    // Recomputed from the other two axes, so up may lean and need not be perpendicular to the view
    // direction.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    // Moving the eye to the origin happens in camera axes, hence dot products instead of the plain
    // negated position.
    d[12] = -Vec3::dot(xaxis, eye);
    d[13] = -Vec3::dot(yaxis, eye);
    d[14] = -Vec3::dot(zaxis, eye);
    d[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                        float upY, float upZ, Mat4* dst)
{
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

// fieldOfView is the full vertical angle in degrees. zNear and zFar must differ and aspectRatio
// must not be 0, as both are divided by. On the early return dst keeps its old contents.
void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst)
{
    const float theta = fieldOfView * MATH_DEG_TO_RAD * 0.5f;
    if (std::fabs(std::fmod(theta, MATH_PIOVER2)) < MATH_EPSILON) {
        // The tangent below is 0 or undefined; there is no sensible frustum.
        return;
    }
    // A 90 degree field has a half angle of 45 degrees, whose tangent is 1, so factor is 1.
    const float factor = 1.0f / std::tan(theta);
    const float k = 1.0f / (zFar - zNear);
    *dst = ZERO;
    dst->m[0] = factor / aspectRatio;
    dst->m[5] = factor;
    // Together with m[14] this maps z = -zNear to -1 and z = -zFar to 1 after the divide by w.
    // With 1 and 3, m[10] is -2 and m[14] is -3, so z = -3 gives 3 / 3 = 1.
    dst->m[10] = -(zFar + zNear) * k;
    // Makes w equal to -z, the distance in front of the camera, so that the later divide shrinks
    // far things.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear * k;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                       Mat4* dst)
{
    *dst = ZERO;
    // Maps left to -1 and right to 1, and the other axes likewise, so opposite edges must differ.
    // For 0 to 800, m[0] is 0.0025 and m[12] is -1, and x = 800 gives 1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (bottom + top) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createScale(float sx, float sy, float sz, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[0] = sx;
    dst->m[5] = sy;
    dst->m[10] = sz;
}

// q must be of unit length, since it is not normalised here. A quarter turn about z, (0, 0, 0.707,
// 0.707), gives d[0] = 0 and d[1] = 1, turning x into y.
void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    float* d = dst->m;
    d[0] = 1.0f - q.y * y2 - q.z * z2;
    d[1] = q.x * y2 + q.w * z2;
    d[2] = q.x * z2 - q.w * y2;
    d[3] = 0.0f;
    d[4] = q.x * y2 - q.w * z2;
    d[5] = 1.0f - q.x * x2 - q.z * z2;
    d[6] = q.y * z2 + q.w * x2;
    d[7] = 0.0f;
    d[8] = q.x * z2 + q.w * y2;
    d[9] = q.y * z2 - q.w * x2;
    d[10] = 1.0f - q.x * x2 - q.y * y2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst)
{
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;
    // The square root is skipped when the axis already has length 1.
    const float n2 = x * x + y * y + z * z;
    if (n2 != 1.0f) {
        const float n = std::sqrt(n2);
        // A (near) zero axis is used as it is rather than blown up.
        if (n > MATH_EPSILON) {
            const float inv = 1.0f / n;
            x *= inv;
            y *= inv;
            z *= inv;
        }
    }
    // angle is in radians. For the axis (0, 0, 1) the terms below reduce to c, s, -s, c in d[0],
    // d[1], d[4] and d[5], the same as createRotationZ.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;

    float* d = dst->m;
    d[0] = c + t * x * x;
    d[1] = t * x * y + s * z;
    d[2] = t * x * z - s * y;
    d[3] = 0.0f;
    d[4] = t * x * y - s * z;
    d[5] = c + t * y * y;
    d[6] = t * y * z + s * x;
    d[7] = 0.0f;
    d[8] = t * x * z + s * y;
    d[9] = t * y * z - s * x;
    d[10] = c + t * z * z;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

namespace {

// A rotation about one axis turns the plane of the other two: column a goes
// towards column b as the angle grows (X: 1 to 2, Y: 2 to 0, Z: 0 to 1).
void setAxisRotation(float angle, int a, int b, Mat4* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = Mat4::IDENTITY;
    dst->m[a * 4 + a] = c;
    // For Z, a = 0 and b = 1, so this is m[1] and the negated sine goes to m[4].
    dst->m[a * 4 + b] = s;
    dst->m[b * 4 + a] = -s;
    dst->m[b * 4 + b] = c;
}

} // namespace

void Mat4::createRotationX(float angle, Mat4* dst)
{
    setAxisRotation(angle, 1, 2, dst);
}

void Mat4::createRotationY(float angle, Mat4* dst)
{
    setAxisRotation(angle, 2, 0, dst);
}

void Mat4::createRotationZ(float angle, Mat4* dst)
{
    setAxisRotation(angle, 0, 1, dst);
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

// Null outputs are skipped. False is returned only when a rotation is asked for and some scale is
// too small to divide by; translation and scale have been written by then.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation) {
        translation->set(m[12], m[13], m[14]);
    }
    if (!scale && !rotation) {
        return true;
    }

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored basis is reported as a negative z scale.
    if (determinant() < 0.0f) {
        // The 4×4 determinant equals that of the 3×3 basis as long as the bottom row is (0, 0, 0,
        // 1).
        scaleZ = -scaleZ;
    }
    if (scale) {
        scale->set(scaleX, scaleY, scaleZ);
    }

    if (!rotation) {
        return true;
    }
    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE) {
        return false;
    }

    xaxis /= scaleX;
    yaxis /= scaleY;
    // A negative scaleZ flips this axis, which turns a mirrored basis into a pure rotation that a
    // quaternion can hold.
    zaxis /= scaleZ;

    // For a rotation this sum is 4w². The identity gives 4, so s is 0.25 and w is 1.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > MATH_EPSILON) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // With w near 0 the largest diagonal element picks the component to divide by, keeping the
        // root away from 0. A half turn about x has the diagonal 1, -1, -1, so the root is 2, s is
        // 0.25 and x is 1.
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

namespace {

// The twelve 2×2 minors of the top and bottom element pairs that both the
// determinant and the adjugate are built from.
struct Minors {
    // The a values come from the first two columns and the b values from the last two, over the
    // row pairs 01, 02, 03, 12, 13, 23.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // Each a is paired with the b of the two rows it leaves out, such as rows 0, 1 with rows 2, 3.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

float Mat4::determinant() const
{
    return Minors(m).determinant();
}

// Divides the adjugate by the determinant. On false the matrix is unchanged.
bool Mat4::inverse()
{
    const Minors k(m);
    const float det = k.determinant();
    // The limit applies to the determinant, which shrinks with the cube of a uniform scale: 0.01
    // gives 0.000001.
    if (std::fabs(det) <= MATH_TOLERANCE) {
        return false;
    }

    // Kept apart from m because later entries still read the original elements. For scales 2, 4,
    // 5, adj[0] is 20 and the determinant 40, giving 0.5.
    float adj[16];
    adj[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adj[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adj[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adj[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    adj[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adj[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adj[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adj[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    adj[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adj[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adj[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adj[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    adj[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adj[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adj[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adj[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    MathUtil::multiplyMatrix(adj, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 r(*this);
    // The result is not passed on, so a singular matrix comes back as an unchanged copy.
    r.inverse();
    return r;
}

void Mat4::transpose()
{
    // Source and destination are the same array, so transposeMatrix has to work in place.
    MathUtil::transposeMatrix(m, m);
}

Mat4 Mat4::getTransposed() const
{
    Mat4 r(*this);
    r.transpose();
    return r;
}

void Mat4::multiply(float scalar)
{
    MathUtil::multiplyMatrix(m, scalar, m);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    // dst may be one of the factors, as in rotate(q), so multiplyMatrix must not overwrite inputs
    // it still needs.
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::rotate(const Quaternion& q)
{
    rotate(q, this);
}

void Mat4::rotate(const Quaternion& q, Mat4* dst) const
{
    Mat4 r;
    createRotation(q, &r);
    // The current matrix is the first factor and the new rotation the second; swapping them
    // changes the result.
    multiply(*this, r, dst);
}

void Mat4::rotate(const Vec3& axis, float angle)
{
    Mat4 r;
    createRotation(axis, angle, &r);
    multiply(r);
}

void Mat4::rotateZ(float angle)
{
    Mat4 r;
    createRotationZ(angle, &r);
    multiply(r);
}

void Mat4::scale(float sx, float sy, float sz)
{
    Mat4 s;
    createScale(sx, sy, sz, &s);
    multiply(s);
}

void Mat4::translate(float x, float y, float z)
{
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(t);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    // Only x, y and z are kept, with no divide by w. Pass w = 1 for a point and 0 for a direction,
    // which leaves the translation out.
    float out[3];
    MathUtil::transformVec4(m, x, y, z, w, out);
    dst->set(out);
}

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const
{
    // Working on copies lets dst be the same object as vector.
    const float in[4] = {vector.x, vector.y, vector.z, vector.w};
    float out[4];
    MathUtil::transformVec4(m, in, out);
    dst->set(out);
}

} // namespace fw

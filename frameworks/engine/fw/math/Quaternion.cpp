/*
 * Builds, inverts, combines and blends rotations held as a vector part x, y, z and a scalar w, and
 * applies them to vectors. Conversion from a matrix is left to Mat4, while axis and angle are
 * converted here. The product and the blends do not require unit inputs to run, but represent
 * rotations only for unit quaternions.
 */
#include "math/Quaternion.h"

#include <cmath>

#include "math/Mat4.h"
#include "math/MathBase.h"

namespace fw {

Quaternion::Quaternion(const Mat4& m)
{
    set(m);
}

Quaternion::Quaternion(const Vec3& axis, float angle)
{
    set(axis, angle);
}

void Quaternion::set(const Mat4& m)
{
    createFromRotationMatrix(m, this);
}

void Quaternion::set(const Vec3& axis, float angle)
{
    createFromAxisAngle(axis, angle, this);
}

const Quaternion& Quaternion::identity()
{
    // Built on the first call, so static initialisers elsewhere can use it whatever their order.
    static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

const Quaternion& Quaternion::zero()
{
    static const Quaternion value(0.0f, 0.0f, 0.0f, 0.0f);
    return value;
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst)
{
    // If an axis of m has near-zero length nothing is written, and dst keeps its previous value.
    m.getRotation(dst);
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst)
{
    // The product q·v·q⁻¹ applies the angle twice, hence the half: a turn of pi about z gives (0,
    // 0, 1, 0).
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    Vec3 n(axis);
    n.normalize();
    dst->x = n.x * s;
    dst->y = n.y * s;
    dst->z = n.z * s;
    dst->w = std::cos(half);
}

bool Quaternion::inverse()
{
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) {
        conjugate();
        return true;
    }
    // n is the squared length, so this refuses lengths below about 0.001 and leaves the quaternion
    // unchanged; normalize compares the length itself.
    if (n < MATH_EPSILON) {
        return false;
    }
    // The inverse is the conjugate over the squared length: (0, 0, 0, 2) has n = 4 and becomes (0,
    // 0, 0, 0.5).
    n = 1.0f / n;
    x = -x * n;
    y = -y * n;
    z = -z * n;
    w = w * n;
    return true;
}

Quaternion Quaternion::getInversed() const
{
    Quaternion q(*this);
    q.inverse();
    return q;
}

void Quaternion::normalize()
{
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    if (n < MATH_EPSILON) {
        return;
    }
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

Quaternion Quaternion::getNormalized() const
{
    Quaternion q(*this);
    q.normalize();
    return q;
}

void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst)
{
    // Order matters: the result turns by q2 first, then by q1. The locals let dst be either input.
    const float rx = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    const float ry = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    const float rz = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    const float rw = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    dst->set(rx, ry, rz, rw);
}

void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    if (t == 0.0f) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }
    const float t1 = 1.0f - t;
    // The blend is not renormalised: halfway from (0, 0, 0, 1) to (0, 0, 1, 0) has length 0.707.
    dst->set(q1.x * t1 + q2.x * t, q1.y * t1 + q2.y * t, q1.z * t1 + q2.z * t, q1.w * t1 + q2.w * t);
}

namespace {

// Polynomial stand-in for sin(k·θ)/sin(θ) in terms of the versine; s is the
// square of the blend weight it is evaluated for.
float slerpRatio(float s, float vers, float base)
{
    // Evaluated from the innermost term outwards; a weight of 1 makes the last product 0 and
    // returns exactly 1.
    float r = -0.00158730159f + (s - 16.0f) * base;
    r = 0.0333333333f + r * (s - 9.0f) * vers;
    r = -0.333333333f + r * (s - 4.0f) * vers;
    r = 1.0f + r * (s - 1.0f) * vers;
    return r;
}

} // namespace

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    // Approximation without trigonometry, division or square roots; the
    // final scale also pulls slightly denormalised inputs back to unit length.
    if (t == 0.0f) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }
    if (q1 == q2) {
        *dst = q1;
        return;
    }

    const float cosTheta = q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z;
    // q and -q are the same rotation: flip to take the shorter arc.
    float alpha = cosTheta >= 0.0f ? 1.0f : -1.0f;
    const float halfY = 1.0f + alpha * cosTheta;

    // The arc is split at its midpoint, and the blend runs between that and the nearer end. For t
    // = 0.25, f1 (midpoint) and f2a (q1) are 0.5 and f2b (q2) is 0.
    float f2b = t - 0.5f;
    float u = f2b >= 0.0f ? f2b : -f2b;
    float f2a = u - f2b;
    f2b += u;
    u += u;
    float f1 = 1.0f - u;

    // One Newton step for the half-secant.
    float h = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
    h *= 1.5f - halfY * h * h;
    const float vers = 1.0f - halfY * h;

    const float base = 0.0000440917108f * vers;
    const float ratio1 = slerpRatio(f1 * f1, vers, base);
    const float ratio2 = slerpRatio(u * u, vers, base);

    // The midpoint is the sum of both ends, q1 flipped if needed, times h, so its weight goes
    // equally into alpha and beta.
    f1 *= ratio1 * h;
    f2a *= ratio2;
    f2b *= ratio2;
    alpha *= f1 + f2a;
    const float beta = f1 + f2b;

    const float rw = alpha * q1.w + beta * q2.w;
    const float rx = alpha * q1.x + beta * q2.x;
    const float ry = alpha * q1.y + beta * q2.y;
    const float rz = alpha * q1.z + beta * q2.z;
    // One Newton step towards 1 / length: a squared length of 1.02 gives k = 0.99.
    const float k = 1.5f - 0.5f * (rw * rw + rx * rx + ry * ry + rz * rz);
    dst->set(rx * k, ry * k, rz * k, rw * k);
}

Vec3 Quaternion::operator*(const Vec3& v) const
{
    // v' = v + 2w(q × v) + 2 q × (q × v), with q the vector part.
    const Vec3 qv(x, y, z);
    // For 90 degrees about z and v = (1, 0, 0), uv is (0, 0.707, 0) and uuv is (-0.5, 0, 0), which
    // add up to (0, 1, 0).
    Vec3 uv;
    Vec3 uuv;
    Vec3::cross(qv, v, &uv);
    Vec3::cross(qv, uv, &uuv);
    return v + uv * (2.0f * w) + uuv * 2.0f;
}

} // namespace fw

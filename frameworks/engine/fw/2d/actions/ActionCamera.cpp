/*
 * Turns an eye, a centre and an up vector into a look-at matrix and hands it to the target node as
 * its additional transform. The setters of ActionCamera store a vector and rebuild the matrix at
 * once; OrbitCamera recomputes the eye from a radius and two angles on each update, then uses the
 * same rebuild. Angles come in as degrees and are converted to radians before the updates use
 * them.
 */
#include "2d/actions/ActionCamera.h"

#include <cfloat>
#include <cmath>

#include "2d/Node.h"
#include "2d/actions/ActionWrappers.h"
#include "base/fwCreate.h"
#include "math/Mat4.h"

namespace fw {

namespace {

constexpr float kHalfTurn = 3.1415927f;   // pi, in radians
constexpr float kDegToRad = 0.017453292f; // pi / 180 in single precision
constexpr float kRadToDeg = 57.29578f;
// Radii are stored in units of FLT_EPSILON, which is 2^-23.
constexpr float kRadiusUnits = 8388608.0f;

} // namespace

// ---------------------------------------------------------------- ActionCamera

ActionCamera::ActionCamera() : _center(0.0f, 0.0f, 0.0f), _eye(0.0f, 0.0f, FLT_EPSILON), _up(0.0f, 1.0f, 0.0f)
{
}

void ActionCamera::setEye(const Vec3& eye)
{
    _eye = eye;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z)
{
    setEye(Vec3(x, y, z));
}

void ActionCamera::setCenter(const Vec3& center)
{
    _center = center;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& up)
{
    _up = up;
    updateTransform();
}

ActionCamera* ActionCamera::clone() const
{
    return createAutoreleased<ActionCamera>();
}

ActionInterval* ActionCamera::reverse() const
{
    // ReverseTime only copies the action it is given.
    return ReverseTime::create(const_cast<ActionCamera*>(this));
}

void ActionCamera::updateTransform()
{
    // The vectors can be set before there is a target; they are kept and used by the next rebuild
    // that has one.
    if (!_target) {
        return;
    }
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);

    const Vec2& anchor = _target->getAnchorPointInPoints();
    const bool aboutAnchor = !anchor.isZero();
    Mat4 transform;
    Mat4 shift;
    // The product is shift(anchor) * lookAt * shift(-anchor), which applies the view about the
    // anchor point rather than the node's origin. With a zero anchor both shifts would be
    // identities.
    if (aboutAnchor) {
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &shift);
        transform = transform * shift;
    }
    transform = transform * lookAt;
    if (aboutAnchor) {
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &shift);
        transform = transform * shift;
    }
    _target->setAdditionalTransform(transform);
}

// ---------------------------------------------------------------- OrbitCamera

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX)
{
    return createInitialized<OrbitCamera>(&OrbitCamera::initWithDuration, duration, radius, deltaRadius, angleZ,
                                          deltaAngleZ, angleX, deltaAngleX);
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    _radDeltaZ = deltaAngleZ * kDegToRad;
    _radDeltaX = deltaAngleX * kDegToRad;
    return true;
}

// Converts the eye's offset from the centre to spherical form: zenith is the angle from the z
// axis, azimuth the angle in the xy plane from the x axis, both in radians. Null outputs are
// skipped. The constructor's eye gives radius 1 and both angles 0.
void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth)
{
    const Vec3 v = _eye - _center;
    float r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    float s = std::sqrt(v.x * v.x + v.y * v.y);
    // Avoids 0 / 0 below when the eye lies straight along z from the centre; the azimuth is then
    // 0.
    if (s == 0.0f) {
        s = FLT_EPSILON;
    }
    if (r == 0.0f) {
        r = FLT_EPSILON;
    }
    if (zenith) {
        *zenith = std::acos(v.z / r);
    }
    // asin covers only the half with x >= 0, so the other half is mirrored: an offset of (-1, 1)
    // gives pi - pi/4 = 3pi/4.
    if (azimuth) {
        *azimuth = v.x < 0.0f ? kHalfTurn - std::asin(v.y / s) : std::asin(v.y / s);
    }
    if (newRadius) {
        *newRadius = r * kRadiusUnits;
    }
}

OrbitCamera* OrbitCamera::clone() const
{
    return OrbitCamera::create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    // A NaN radius or angle asks for the value of the current eye position. The number found
    // replaces the NaN, so later starts and clones reuse it.
    if (std::isnan(_radius)) {
        _radius = r;
    }
    if (std::isnan(_angleZ)) {
        _angleZ = zenith * kRadToDeg;
    }
    if (std::isnan(_angleX)) {
        _angleX = azimuth * kRadToDeg;
    }
    _radZ = _angleZ * kDegToRad;
    _radX = _angleX * kDegToRad;
}

void OrbitCamera::update(float time)
{
    const float r = (_radius + _deltaRadius * time) * FLT_EPSILON;
    const float za = _radZ + _radDeltaZ * time;
    const float xa = _radX + _radDeltaX * time;
    // Zenith 0 puts the eye on the z axis through the centre; at 90 degrees with azimuth 0 it lies
    // at distance r along x.
    _eye = Vec3(_center.x + r * std::sin(za) * std::cos(xa), _center.y + r * std::sin(za) * std::sin(xa),
                _center.z + r * std::cos(za));
    updateTransform();
}

} // namespace fw

/*
 * Picks an angle on the unit circle, at random or by stepping, and turns that point into a
 * particle's position and, with auto direction, its heading. initPosition leaves the point in _x
 * and _z for initDirection, so it must run first for the same particle. setNormal works out the
 * tilt of the circle once, and both methods reuse it.
 */
#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"

#include <cmath>
#include <random>

#include "base/RandomHelper.h"
#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAVectorHelper.h"
#include "math/Mat4.h"

namespace fw {

PACircleEmitter* PACircleEmitter::create()
{
    return autoreleased(new (std::nothrow) PACircleEmitter());
}

PAEmitter* PACircleEmitter::clone()
{
    return pa_component::copyOf(this);
}

void PACircleEmitter::copyInto(PAEmitter* emitter)
{
    PAEmitter::copyInto(emitter);
    pa_component::copyMembers(this, emitter, &PACircleEmitter::_radius, &PACircleEmitter::_circleAngle,
                              &PACircleEmitter::_startCircleAngle, &PACircleEmitter::_step, &PACircleEmitter::_random,
                              &PACircleEmitter::_normal, &PACircleEmitter::_orientation);
}

void PACircleEmitter::handleSystemStart()
{
    PAEmitter::handleSystemStart();
    _circleAngle = _startCircleAngle;
}

void PACircleEmitter::setNormal(const Vec3& normal)
{
    // The shortest arc from (0, 1, 0) onto the normal.
    const Vec3 a(0.0f, 1.0f, 0.0f);
    const Vec3 b = normal.getNormalized();
    const float d = a.dot(b);
    if (d >= 1.0f) {
        _orientation = Quaternion();
    } else if (d < 1e-6f - 1.0f) {
        // With opposite vectors the cross product and k both go to zero and give no axis, so a
        // half turn about x, which is perpendicular to a, is used.
        _orientation = Quaternion(Vec3(1.0f, 0.0f, 0.0f), static_cast<float>(pa_component::kTwoPi / 2));
    } else {
        // k is twice the cosine of half the angle, which gives the quaternion without
        // trigonometric calls. For the normal (1, 0, 0), d is 0, k is about 1.414, the axis part
        // is (0, 0, -0.707) and w is 0.707: a quarter turn about -z.
        const float k = std::sqrt(2.0f * (1.0f + d));
        Vec3 axis;
        Vec3::cross(a, b, &axis);
        axis *= 1.0f / k;
        _orientation = Quaternion(axis.x, axis.y, axis.z, 0.5f * k);
        _orientation.normalize();
    }
    _normal = normal;
}

void PACircleEmitter::initPosition(PAParticle3D* particle)
{
    float angle = 0.0f;
    if (_random) {
        angle =
            static_cast<float>(std::generate_canonical<double, 53>(RandomHelper::getEngine()) * pa_component::kTwoPi);
    } else {
        // The step is added before use: from a start angle of 0 with step 0.1, the first particle
        // sits at 0.1 and the next at 0.2.
        angle = _circleAngle + _step;
        // Takes off one full turn, which keeps the stored angle small: 6.35 becomes about 0.067.
        if (angle > pa_component::kTwoPi) {
            angle = static_cast<float>(angle - pa_component::kTwoPi);
        }
        _circleAngle = angle;
    }
    _x = std::cos(angle);
    _z = std::sin(angle);
    Mat4 rotation;
    Mat4::createRotation(systemRotation() * _orientation, &rotation);
    const Vec3& s = _emitterScale;
    Vec3 offset;
    // Scaling comes before the turn, so it acts along the circle's own axes, and unequal x and z
    // scales give an ellipse.
    rotation.transformVector(Vec3(_x * _radius * s.x, 0.0f, _z * _radius * s.z), &offset);
    particle->position = getDerivedPosition() + offset;
    particle->emissionPosition = particle->position;
}

void PACircleEmitter::initDirection(PAParticle3D* particle)
{
    if (!_autoDirection) {
        PAEmitter::initDirection(particle);
        return;
    }
    Mat4 rotation;
    Mat4::createRotation(_orientation, &rotation);
    Vec3 direction;
    rotation.transformVector(Vec3(_x, 0.0f, _z), &direction);
    aimWithSpread(particle, direction);
}

} // namespace fw

/*
 * Places each particle on a sphere that the emitter scale can stretch into an ellipsoid, turned by
 * the system's rotation. initPosition leaves its unit vector in _randomVector and initDirection
 * aims along it, so the position must be initialised first for each particle.
 */
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitter.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAVectorHelper.h"
#include "math/Mat4.h"

namespace fw {

PASphereSurfaceEmitter* PASphereSurfaceEmitter::create()
{
    return autoreleased(new (std::nothrow) PASphereSurfaceEmitter());
}

PAEmitter* PASphereSurfaceEmitter::clone()
{
    return pa_component::copyOf(this);
}

void PASphereSurfaceEmitter::copyInto(PAEmitter* emitter)
{
    PAEmitter::copyInto(emitter);
    static_cast<PASphereSurfaceEmitter*>(emitter)->_radius = _radius;
}

void PASphereSurfaceEmitter::initPosition(PAParticle3D* particle)
{
    const float x = drawSigned();
    const float y = drawSigned();
    const float z = drawSigned();
    _randomVector = Vec3(x, y, z);
    // Scaling to length one puts the point on the surface. A draw of (0.3, 0, 0.4) becomes (0.6,
    // 0, 0.8), which with radius 10 and scale 1 gives the offset (6, 0, 8) before rotation.
    _randomVector.normalize();
    const Vec3& s = _emitterScale;
    Mat4 rotation;
    Mat4::createRotation(systemRotation(), &rotation);
    Vec3 offset;
    rotation.transformVector(_radius * Vec3(s.x * _randomVector.x, s.y * _randomVector.y, s.z * _randomVector.z),
                             &offset);
    particle->position = getDerivedPosition() + offset;
    particle->emissionPosition = particle->position;
}

void PASphereSurfaceEmitter::initDirection(PAParticle3D* particle)
{
    if (!_autoDirection) {
        PAEmitter::initDirection(particle);
        return;
    }
    aimWithSpread(particle, _randomVector);
}

} // namespace fw

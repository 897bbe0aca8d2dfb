#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "math/Mat4.h"

namespace fw {

FWPABoxEmitter* FWPABoxEmitter::create()
{
    return autoreleased(new (std::nothrow) FWPABoxEmitter());
}

PAEmitter* FWPABoxEmitter::clone()
{
    return pa_component::copyOf(this);
}

void FWPABoxEmitter::copyInto(PAEmitter* emitter)
{
    PAEmitter::copyInto(emitter);
    pa_component::copyMembers(this, emitter, &FWPABoxEmitter::_height, &FWPABoxEmitter::_width, &FWPABoxEmitter::_depth,
                              &FWPABoxEmitter::_xRange, &FWPABoxEmitter::_yRange, &FWPABoxEmitter::_zRange);
}

void FWPABoxEmitter::setWidth(float width)
{
    _width = width;
    _xRange = 0.5f * width;
}

void FWPABoxEmitter::setHeight(float height)
{
    _height = height;
    _yRange = 0.5f * height;
}

void FWPABoxEmitter::setDepth(float depth)
{
    _depth = depth;
    _zRange = 0.5f * depth;
}

void FWPABoxEmitter::initPosition(PAParticle3D* particle)
{
    const Vec3& s = _emitterScale;
    const float x = drawSigned() * _xRange * s.x;
    const float y = drawSigned() * _yRange * s.y;
    const float z = drawSigned() * _zRange * s.z;
    Mat4 rotation;
    Mat4::createRotation(systemRotation(), &rotation);
    Vec3 offset;
    rotation.transformVector(Vec3(x, y, z), &offset);
    particle->position = getDerivedPosition() + offset;
    particle->emissionPosition = particle->position;
}

} // namespace fw

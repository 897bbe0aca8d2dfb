/*
 * Draws a point in the box, scales it, turns it with the system and adds the emitter's derived
 * position. Each extent is stored whole for its getter and halved for the draw, so a setter has to
 * write both.
 */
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
    pa_component::copyMembers(this, emitter, &FWPABoxEmitter::_size, &FWPABoxEmitter::_range);
}

void FWPABoxEmitter::setWidth(float width)
{
    _size.x = width;
    // A width of 80 gives a range of 40, so x is drawn between -40 and 40 before scaling.
    _range.x = 0.5f * width;
}

void FWPABoxEmitter::setHeight(float height)
{
    _size.y = height;
    _range.y = 0.5f * height;
}

void FWPABoxEmitter::setDepth(float depth)
{
    _size.z = depth;
    _range.z = 0.5f * depth;
}

void FWPABoxEmitter::initPosition(PAParticle3D* particle)
{
    const Vec3& s = _emitterScale;
    // Separate statements fix the order of the random draws as x, y, z; as arguments of one call
    // their order would be open.
    const float x = drawSigned() * _range.x * s.x;
    const float y = drawSigned() * _range.y * s.y;
    const float z = drawSigned() * _range.z * s.z;
    Mat4 rotation;
    Mat4::createRotation(systemRotation(), &rotation);
    Vec3 offset;
    rotation.transformVector(Vec3(x, y, z), &offset);
    particle->position = getDerivedPosition() + offset;
    particle->emissionPosition = particle->position;
}

} // namespace fw

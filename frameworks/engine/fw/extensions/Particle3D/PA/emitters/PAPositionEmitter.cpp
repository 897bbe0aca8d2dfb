/*
 * Places particles on listed offsets, scaled and added to the emitter's derived position. In
 * ordered mode requestedParticleCount limits the request by a cursor that only initPosition
 * advances, and a system start rewinds it.
 */
#include "extensions/Particle3D/PA/emitters/PAPositionEmitter.h"

#include <algorithm>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAPositionEmitter* PAPositionEmitter::create()
{
    return autoreleased(new (std::nothrow) PAPositionEmitter());
}

PAEmitter* PAPositionEmitter::clone()
{
    return pa_component::copyOf(this);
}

void PAPositionEmitter::copyInto(PAEmitter* emitter)
{
    PAEmitter::copyInto(emitter);
    // The cursor is left out, since it is progress through a run and not a setting.
    pa_component::copyMembers(this, emitter, &PAPositionEmitter::_random, &PAPositionEmitter::_positions);
}

void PAPositionEmitter::handleSystemStart()
{
    PAEmitter::handleSystemStart();
    _nextIndex = 0;
}

unsigned int PAPositionEmitter::requestedParticleCount(float deltaTime)
{
    const auto size = static_cast<unsigned int>(_positions.size());
    if (size == 0) {
        return 0;
    }
    if (_random) {
        return PAEmitter::requestedParticleCount(deltaTime) & 0xFFFFu;
    }
    if (_nextIndex >= size) {
        return 0;
    }
    // With 10 positions and the cursor at 8, a base request for 5 is cut to 2.
    return std::min(PAEmitter::requestedParticleCount(deltaTime), size - _nextIndex) & 0xFFFFu;
}

void PAPositionEmitter::initPosition(PAParticle3D* particle)
{
    const auto size = static_cast<unsigned int>(_positions.size());
    if (size == 0) {
        return;
    }
    unsigned int index = 0;
    if (_random) {
        // With 4 positions a draw of 0.6 gives 2.4, so index 2; the limit catches a draw of
        // exactly 1, which would give 4.
        index = std::min(static_cast<unsigned int>(drawUnit() * static_cast<float>(size)), size - 1);
    } else {
        index = _nextIndex++;
    }
    // In order, the cursor can pass the end if more particles are initialised than were requested;
    // those keep their position, which is still recorded as the emission position.
    if (index < size) {
        const Vec3& offset = _positions[index];
        const Vec3& s = _emitterScale;
        particle->position = getDerivedPosition() + Vec3(offset.x * s.x, offset.y * s.y, offset.z * s.z);
    }
    particle->emissionPosition = particle->position;
}

} // namespace fw

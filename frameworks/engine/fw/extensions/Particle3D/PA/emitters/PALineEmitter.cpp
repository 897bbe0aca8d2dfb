/*
 * Places particles along the segment from the emitter's derived position to its scaled end, either
 * at random spots or, when the scaled increment span is positive, in accumulating steps from the
 * start. The setters, copying and rescaling all end in rescale, which derives the values that
 * emission reads. For each particle initPosition must run before initDirection, because it draws
 * the sideways vector both use. handleSystemStart restarts the walk, and once the walk has reached
 * the end requestedParticleCount asks for nothing more.
 */
#include "extensions/Particle3D/PA/emitters/PALineEmitter.h"

#include <cmath>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAVectorHelper.h"

namespace fw {

PALineEmitter* PALineEmitter::create()
{
    return autoreleased(new (std::nothrow) PALineEmitter());
}

PAEmitter* PALineEmitter::clone()
{
    return pa_component::copyOf(this);
}

void PALineEmitter::copyInto(PAEmitter* emitter)
{
    PAEmitter::copyInto(emitter);
    // The cast is unchecked: the target must be a line emitter, as the one made by clone is.
    auto* line = static_cast<PALineEmitter*>(emitter);
    pa_component::copyMembers(this, line, &PALineEmitter::_end, &PALineEmitter::_maxDeviation,
                              &PALineEmitter::_minIncrement, &PALineEmitter::_maxIncrement);
    // The scaled values are not among the copied members, so the target has to derive its own.
    line->rescale();
}

void PALineEmitter::setEnd(const Vec3& end)
{
    _end = end;
    rescale();
}

void PALineEmitter::setMaxDeviation(float maxDeviation)
{
    _maxDeviation = maxDeviation;
    rescale();
}

void PALineEmitter::setMinIncrement(float minIncrement)
{
    _minIncrement = minIncrement;
    rescale();
}

void PALineEmitter::setMaxIncrement(float maxIncrement)
{
    _maxIncrement = maxIncrement;
    rescale();
}

void PALineEmitter::handleSystemStart()
{
    PAEmitter::handleSystemStart();
    _incrementTotal = 0.0f;
    _incrementsLeft = true;
    _first = true;
}

void PALineEmitter::handleRescale(const Vec3& scale)
{
    PAEmitter::handleRescale(scale);
    rescale();
}

// Lengths along the line scale with the size of the scale relative to an
// unscaled (1, 1, 1) one, so an unscaled line steps by its own increments.
void PALineEmitter::rescale()
{
    const Vec3& scale = _emitterScale;
    _scaledEnd = Vec3(_end.x * scale.x, _end.y * scale.y, _end.z * scale.z);
    // A scale of (2, 2, 2) has length 3.46, and divided by 1.73 that gives m = 2, so steps and
    // deviation double along with the line.
    const float m = scale.length() / std::sqrt(3.0f);
    _scaledMaxDeviation = m * _maxDeviation;
    _scaledMinIncrement = m * _minIncrement;
    _scaledIncrementSpan = m * (_maxIncrement - _minIncrement);
    _scaledLength = _scaledEnd.length();
}

unsigned int PALineEmitter::requestedParticleCount(float deltaTime)
{
    // The base runs even when its count is then discarded, so the duration and repeat-delay
    // periods keep advancing.
    const unsigned int count = PAEmitter::requestedParticleCount(deltaTime);
    return _scaledIncrementSpan > 0.0f && !_incrementsLeft ? 0u : count;
}

void PALineEmitter::initPosition(PAParticle3D* particle)
{
    // The first particle needs a sideways vector only for its direction, since its position is
    // never deviated.
    if (_autoDirection || (_scaledMaxDeviation > 0.0f && !_first)) {
        const float x = drawSigned();
        const float y = drawSigned();
        const float z = drawSigned();
        // The cross product with a random vector is at right angles to the line, which turns the
        // deviation to a random side.
        Vec3::cross(_end, Vec3(x, y, z), &_perpendicular);
        _perpendicular.normalize();
    }
    float f = 0.0f;
    // With increments 2 to 5, no scaling and a length of 10, the first particle stands at the
    // start; a draw of 0.5 then adds 2 + 0.5 * 3 = 3.5, so the second has f = 0.35.
    if (_scaledIncrementSpan > 0.0f) {
        if (!_first) {
            _incrementTotal += _scaledMinIncrement + drawUnit() * _scaledIncrementSpan;
            if (_incrementTotal >= _scaledLength) {
                _incrementsLeft = false;
            }
            // A line of no length keeps every particle at its start.
            f = _scaledLength > 0.0f ? _incrementTotal / _scaledLength : 0.0f;
        }
    } else {
        f = drawUnit();
    }
    const Vec3 start = getDerivedPosition();
    if (_scaledMaxDeviation > 0.0f && _incrementsLeft) {
        if (_first) {
            particle->position = start;
            particle->emissionPosition = start;
        } else {
            const Vec3 onLine = start + f * _scaledEnd;
            // The emission position stays on the line while the particle itself is moved aside by
            // less than the maximum deviation.
            particle->emissionPosition = onLine;
            particle->position = onLine + (_scaledMaxDeviation * drawUnit()) * _perpendicular;
        }
    } else {
        particle->position = start + f * _scaledEnd;
        particle->emissionPosition = particle->position;
    }
    _first = false;
}

void PALineEmitter::initDirection(PAParticle3D* particle)
{
    if (!_autoDirection) {
        PAEmitter::initDirection(particle);
        return;
    }
    // Sends the particle away from the line, around the vector that initPosition drew for this
    // same particle.
    aimWithSpread(particle, _perpendicular);
}

} // namespace fw

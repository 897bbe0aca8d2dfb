/*
 * Decides how many particles an emitter asks for and fills in each new one. requestedParticleCount
 * runs the enabled periods and repeat delays and turns the rate into whole counts;
 * initEmittedParticle then sets up a particle in an order where later steps build on earlier ones.
 * Most values come from dynamic attributes read at the system's time, with a fallback given at
 * each read. prepareEmitter finds the entity to emit, handleSystemStart restores the initial
 * state, and copyInto passes the settings on with cloned attributes.
 */
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"

#include <algorithm>
#include <cstdlib>

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "extensions/Particle3D/PA/system/PAVectorHelper.h"
#include "math/Mat4.h"

namespace fw {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// A count from a number of particles; one that is negative, no number or
// beyond an unsigned count gives none.
unsigned int toCount(float value)
{
    // The range check comes before the cast because converting a float that does not fit is
    // undefined. The fraction is dropped: 2.9 gives 2.
    return value >= 0.0f && value < 4294967296.0f ? static_cast<unsigned int>(value) : 0u;
}

} // namespace

PAParticleSystem3D* PAEmitter::getSystem() const
{
    // Null when there is no system or it is of another type, so callers have to check.
    return dynamic_cast<PAParticleSystem3D*>(_particleSystem);
}

float PAEmitter::systemTime() const
{
    const PAParticleSystem3D* system = getSystem();
    return system ? system->getTimeElapsedSinceStart() : 0.0f;
}

Quaternion PAEmitter::systemRotation() const
{
    PAParticleSystem3D* system = getSystem();
    return system ? system->getDerivedRotation() : Quaternion();
}

float PAEmitter::drawUnit()
{
    return pa_component::cUnit();
}

float PAEmitter::drawSpreadAngle()
{
    float angle = _dynAngle.value(systemTime(), 0.0f) * kDegreesToRadians;
    // A fixed angle is a limit scaled by a draw, while other kinds are used as evaluated. A fixed
    // 30 degrees with a draw of 0.5 gives 15 degrees, about 0.26 radians.
    if (_dynAngle.get() && _dynAngle.get()->getKind() == PADynamicAttribute::Fixed) {
        angle *= drawUnit();
    }
    return angle;
}

bool PAEmitter::applyKeepLocal(PAParticle3D* particle)
{
    // _positionDelta is the movement measured by the last endUpdate.
    return pa_component::moveWithOwner(particle, _keepLocal, _positionDelta);
}

Vec3 PAEmitter::getDerivedPosition()
{
    PAParticleSystem3D* system = getSystem();
    // An emitter that is itself emitted uses _position as it stands, without the system's
    // position, rotation or scale.
    if (_markedForEmission || !system) {
        _derivedPosition = _position;
        return _derivedPosition;
    }
    Mat4 rotation;
    Mat4::createRotation(systemRotation(), &rotation);
    Vec3 offset;
    rotation.transformVector(
        Vec3(_position.x * _emitterScale.x, _position.y * _emitterScale.y, _position.z * _emitterScale.z), &offset);
    _derivedPosition = system->getDerivedPosition() + offset;
    return _derivedPosition;
}

void PAEmitter::setParticleDirection(const Vec3& direction)
{
    _particleDirection = direction;
    // The raw copy keeps the length that normalizing takes away.
    _rawParticleDirection = direction;
    _particleDirection.normalize();
    // Needs the normalized direction; aimWithSpread later passes this vector to randomlyDeviated.
    _upVector = anyPerpendicular(_particleDirection);
    _upVector.normalize();
}

void PAEmitter::setOrientationRangeStart(const Quaternion& orientation)
{
    _orientationRangeStart = orientation;
    // Setting either end switches the range on, and the other end then counts with whatever value
    // it holds.
    _orientationRangeSet = true;
}

void PAEmitter::setOrientationRangeEnd(const Quaternion& orientation)
{
    _orientationRangeEnd = orientation;
    _orientationRangeSet = true;
}

void PAEmitter::setDynEmissionRate(PADynamicAttribute* attribute)
{
    _dynEmissionRate.reset(attribute);
}

void PAEmitter::setDynTotalTimeToLive(PADynamicAttribute* attribute)
{
    _dynTotalTimeToLive.reset(attribute);
}

void PAEmitter::setDynParticleMass(PADynamicAttribute* attribute)
{
    _dynParticleMass.reset(attribute);
}

void PAEmitter::setDynVelocity(PADynamicAttribute* attribute)
{
    _dynVelocity.reset(attribute);
}

void PAEmitter::setDynAngle(PADynamicAttribute* attribute)
{
    _dynAngle.reset(attribute);
}

void PAEmitter::setDynAllDimensions(PADynamicAttribute* attribute)
{
    _dynAllDimensions.reset(attribute);
    // initDimensions goes by these flags to tell a size that was set from one that was not.
    _allDimensionsSet = true;
}

void PAEmitter::setDynWidth(PADynamicAttribute* attribute)
{
    _dynWidth.reset(attribute);
    _widthSet = true;
}

void PAEmitter::setDynHeight(PADynamicAttribute* attribute)
{
    _dynHeight.reset(attribute);
    _heightSet = true;
}

void PAEmitter::setDynDepth(PADynamicAttribute* attribute)
{
    _dynDepth.reset(attribute);
    _depthSet = true;
}

void PAEmitter::setDynDuration(PADynamicAttribute* attribute)
{
    _dynDuration.reset(attribute);
    _durationSet = true;
    // Begins the current period again, so a new duration applies at once if the emitter is
    // enabled.
    startPeriod();
}

void PAEmitter::setDynRepeatDelay(PADynamicAttribute* attribute)
{
    _dynRepeatDelay.reset(attribute);
    _repeatDelaySet = true;
    // Takes effect at once just when the emitter is disabled; otherwise the delay is read when the
    // emission period ends.
    startPeriod();
}

void PAEmitter::setColourRangeStart(const Vec4& colour)
{
    _colourRangeStart = colour;
    _colourRangeSet = true;
}

void PAEmitter::setColourRangeEnd(const Vec4& colour)
{
    _colourRangeEnd = colour;
    _colourRangeSet = true;
}

void PAEmitter::setTextureCoordsRangeStart(unsigned short index)
{
    _textureCoordsRangeStart = index;
    _textureCoordsRangeSet = true;
}

void PAEmitter::setTextureCoordsRangeEnd(unsigned short index)
{
    _textureCoordsRangeEnd = index;
    _textureCoordsRangeSet = true;
}

void PAEmitter::setForceEmission(bool forceEmission)
{
    _forceEmission = forceEmission;
    // Writes the current and the initial state together, so the next system start returns to this
    // setting with its burst still to come.
    _initialForceEmission = forceEmission;
    _forceEmissionExecuted = false;
    _initialForceEmissionExecuted = false;
}

void PAEmitter::setEnabled(bool enabled)
{
    // The first call alone fixes the state that a system start restores. After setEnabled(false)
    // and then setEnabled(true), the emitter is on now but off again at the next start.
    if (!_initialEnabledSet) {
        _initialEnabled = enabled;
        _initialEnabledSet = true;
    }
    switchEnabled(enabled);
}

// The emitter's own switching (periods, starts) leaves the state to restore
// alone: an emitter that ran out its duration before anyone set its state
// must come back on at the next start.
void PAEmitter::switchEnabled(bool enabled)
{
    _isEnabled = enabled;
    startPeriod();
}

// Starts the period that the current enabled state begins: an emission
// period when enabled, a repeat delay when disabled.
void PAEmitter::startPeriod()
{
    if (_isEnabled) {
        if (_durationSet) {
            // The attribute is evaluated anew for each period, so lengths can differ from one
            // period to the next.
            _durationRemain = _dynDuration.value(systemTime(), 0.0f);
            if (_durationRemain > 0.0f) {
                _repeatDelayRemain = 0.0f;
            }
        }
    } else if (_repeatDelaySet) {
        _repeatDelayRemain = _dynRepeatDelay.value(systemTime(), 0.0f);
    }
}

void PAEmitter::handleSystemStart()
{
    _forceEmission = _initialForceEmission;
    _forceEmissionExecuted = _initialForceEmissionExecuted;
    // Drops the fraction left from the last run, which would otherwise bring the first particle
    // forward.
    _emissionRemainder = 0.0f;
    _durationRemain = 0.0f;
    _repeatDelayRemain = 0.0f;
    // Comes last because it starts a period and may fill the two counters cleared above.
    switchEnabled(_initialEnabled);
}

void PAEmitter::prepareEmitter()
{
    PAParticleSystem3D* system = getSystem();
    // The lookup stops once an entity is found, so later calls keep the first one.
    if (!_emitsEntity && system) {
        if (_emitsType == EmitsType::Emitter) {
            if (PAEmitter* emitted = system->getEmitter(_emitsName)) {
                // The mark makes the emitted emitter's getDerivedPosition return its own position.
                emitted->setMarkedForEmission(true);
                _emitsEntity = emitted;
            }
        } else if (_emitsType == EmitsType::Technique) {
            // Techniques are siblings under one parent system, and the first child with a matching
            // name is taken.
            if (PAParticleSystem3D* parent = system->getParentParticleSystem()) {
                for (Node* child : parent->getChildren()) {
                    auto* technique = dynamic_cast<PAParticleSystem3D*>(child);
                    if (technique && technique->getName() == _emitsName) {
                        technique->setMarkedForEmission(true);
                        _emitsEntity = technique;
                        break;
                    }
                }
            }
        }
    }
    // Gives endUpdate a starting point, so its first delta does not include a jump from an old
    // position.
    _latestPosition = getDerivedPosition();
}

void PAEmitter::unprepareEmitter()
{
    // The present setting becomes the one that the next start restores, and clearing the flags
    // lets a forced burst happen again.
    _initialForceEmission = _forceEmission;
    _forceEmissionExecuted = false;
    _initialForceEmissionExecuted = false;
}

void PAEmitter::endUpdate(float /*deltaTime*/)
{
    const Vec3 position = getDerivedPosition();
    // The delta has to be taken before _latestPosition is overwritten.
    _positionDelta = position - _latestPosition;
    _latestPosition = position;
}

unsigned int PAEmitter::requestedParticleCount(float deltaTime)
{
    if (!_isEnabled) {
        if (_repeatDelaySet) {
            _repeatDelayRemain -= deltaTime;
            if (_repeatDelayRemain <= 0.0f) {
                // The call that ends the delay still returns 0, so emission resumes with the next
                // call. With no repeat delay set, a disabled emitter stays off until something
                // else enables it.
                switchEnabled(true);
            }
        }
        return 0;
    }
    unsigned int count = 0;
    if (_dynEmissionRate.get()) {
        const float rate = _dynEmissionRate.value(systemTime(), 0.0f);
        if (_forceEmission) {
            // Forced emission asks for the whole rate in one burst, whatever the frame time: a
            // rate of 50 gives 50 particles once, then none.
            if (!_forceEmissionExecuted) {
                count = toCount(rate);
                _forceEmissionExecuted = true;
            }
        } else {
            // Fractions carry over between frames. At a rate of 25 and 0.1 s per frame, 2.5 gives
            // 2 particles and leaves 0.5, so the next frame reaches 3.0 and gives 3.
            _emissionRemainder += rate * deltaTime;
            // A remainder that is no number or too large to count would ask
            // for nothing ever again.
            if (!(_emissionRemainder < 4294967296.0f)) {
                _emissionRemainder = 0.0f;
            }
            count = toCount(_emissionRemainder);
        }
        _emissionRemainder -= static_cast<float>(count);
    }
    if (_durationSet) {
        _durationRemain -= deltaTime;
        // Checked after the count is made, so the frame in which the duration runs out still
        // emits.
        if (_durationRemain <= 0.0f) {
            switchEnabled(false);
        }
    }
    return count;
}

void PAEmitter::initEmittedParticle(PAParticle3D* particle)
{
    particle->emittedBy = this;
    // Position comes before direction because a shape may aim from the point it has just drawn,
    // and direction before velocity because velocity scales it.
    initPosition(particle);
    initDirection(particle);
    initVelocity(particle);
    initOrientation(particle);
    initMass(particle);
    initColour(particle);
    initTextureCoords(particle);
    const float life = drawTotalTimeToLive();
    // Both fields take the same draw, so the time left starts out equal to the total.
    particle->timeToLive = life;
    particle->totalTimeToLive = life;
    initDimensions(particle);
}

void PAEmitter::initPosition(PAParticle3D* particle)
{
    const Vec3 position = getDerivedPosition();
    particle->position = position;
    particle->emissionPosition = position;
    // Equal positions mean that a new particle starts with no movement behind it.
    particle->previousPosition = position;
}

void PAEmitter::aimWithSpread(PAParticle3D* particle, const Vec3& around)
{
    const float angle = drawSpreadAngle();
    // A zero angle skips the random deviation and uses the given direction unchanged.
    const Vec3 direction = angle != 0.0f ? randomlyDeviated(around, angle, _upVector) : around;
    particle->direction = direction;
    particle->emissionDirection = direction;
}

void PAEmitter::initDirection(PAParticle3D* particle)
{
    aimWithSpread(particle, _particleDirection);
    // Has to be read here, before initVelocity multiplies the direction by the speed.
    particle->emissionDirectionLength = particle->direction.length();
}

void PAEmitter::initVelocity(PAParticle3D* particle)
{
    const float velocity = _dynVelocity.value(systemTime(), 1.0f);
    // From here on the direction also carries the speed: a unit direction with velocity 5 has
    // length 5.
    particle->direction *= velocity;
    particle->emissionSpeed = velocity;
    particle->scaledDirectionLength = particle->direction.length();
}

void PAEmitter::initOrientation(PAParticle3D* particle)
{
    if (_orientationRangeSet) {
        const float t = drawUnit();
        const float s = 1.0f - t;
        const Quaternion& a = _orientationRangeStart;
        const Quaternion& b = _orientationRangeEnd;
        // One draw weights all four components alike: t = 0.25 takes three quarters of the start
        // and one quarter of the end.
        particle->orientation = Quaternion(s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w);
    } else {
        particle->orientation = _particleOrientation;
    }
    particle->emissionOrientation = particle->orientation;
}

void PAEmitter::initMass(PAParticle3D* particle)
{
    particle->mass = _dynParticleMass.value(systemTime(), 1.0f);
}

void PAEmitter::initColour(PAParticle3D* particle)
{
    if (_colourRangeSet) {
        // Stepping from x to the other components relies on x, y, z and w lying next to each other
        // in Vec4.
        const float* start = &_colourRangeStart.x;
        const float* end = &_colourRangeEnd.x;
        float* out = &particle->color.x;
        for (int i = 0; i < 4; ++i) {
            // Ordering the ends per component lets a start be larger than its end. Each component
            // has its own draw, so the result need not lie on a straight blend of the two colours.
            const float low = std::min(start[i], end[i]);
            const float high = std::max(start[i], end[i]);
            out[i] = low + (high - low) * static_cast<float>(pa_component::engineUnit());
        }
    } else {
        particle->color = _particleColour;
    }
    particle->emissionColor = particle->color;
}

void PAEmitter::initTextureCoords(PAParticle3D* particle)
{
    if (_textureCoordsRangeSet) {
        const float start = _textureCoordsRangeStart;
        const float end = _textureCoordsRangeEnd;
        // The added 0.999 gives the last index a share after the fraction is cut off: from 0 to 3,
        // a draw of 0.9 gives 3.599 and so frame 3, where a plain span would give 2.
        const float index = start + (end + 0.999f - start) * static_cast<float>(pa_component::engineUnit());
        particle->textureFrame = static_cast<uint16_t>(static_cast<unsigned int>(index));
    } else {
        particle->textureFrame = _particleTextureCoords;
    }
}

float PAEmitter::drawTotalTimeToLive()
{
    return _dynTotalTimeToLive.value(systemTime(), 10.0f);
}

void PAEmitter::initDimensions(PAParticle3D* particle)
{
    const Vec3& s = _emitterScale;
    const float time = systemTime();
    // One size for all axes wins over separate ones, but it is still multiplied by the emitter's
    // scale per axis.
    if (_allDimensionsSet && _dynAllDimensions.get()) {
        const float d = _dynAllDimensions.value(time, 0.0f);
        particle->setOwnSize(d * s.x, d * s.y, d * s.z);
        return;
    }
    // With no size set, the system's defaults apply. The fields are written directly here, so
    // updateRadius has to follow.
    if (!_allDimensionsSet && !_widthSet && !_heightSet && !_depthSet) {
        if (PAParticleSystem3D* system = getSystem()) {
            particle->width = s.x * system->getDefaultWidth();
            particle->height = s.y * system->getDefaultHeight();
            particle->depth = s.z * system->getDefaultDepth();
            particle->updateRadius();
        }
        return;
    }
    // Once one axis is set, the axes left unset become 0: a width of 20 alone gives 20, 0, 0
    // before scaling.
    const float w = _widthSet ? _dynWidth.value(time, 0.0f) : 0.0f;
    const float h = _heightSet ? _dynHeight.value(time, 0.0f) : 0.0f;
    const float d = _depthSet ? _dynDepth.value(time, 0.0f) : 0.0f;
    if (_widthSet || _heightSet || _depthSet) {
        particle->setOwnSize(w * s.x, h * s.y, d * s.z);
    }
}

void PAEmitter::copyInto(PAEmitter* emitter)
{
    if (!emitter || emitter == this) {
        return;
    }
    // The plain members go first because the duration and delay setters below call startPeriod,
    // which reads the copied enabled state and system.
    pa_component::copyMembers(
        this, emitter, &PAEmitter::_name, &PAEmitter::_typeName, &PAEmitter::_emitsName, &PAEmitter::_emitsType,
        &PAEmitter::_position, &PAEmitter::_isEnabled, &PAEmitter::_initialEnabled, &PAEmitter::_initialEnabledSet,
        &PAEmitter::_particleDirection, &PAEmitter::_rawParticleDirection, &PAEmitter::_particleOrientation,
        &PAEmitter::_orientationRangeStart, &PAEmitter::_orientationRangeEnd, &PAEmitter::_orientationRangeSet,
        &PAEmitter::_markedForEmission, &PAEmitter::_particleSystem, &PAEmitter::_autoDirection,
        &PAEmitter::_forceEmission, &PAEmitter::_durationSet, &PAEmitter::_repeatDelaySet,
        &PAEmitter::_allDimensionsSet, &PAEmitter::_widthSet, &PAEmitter::_heightSet, &PAEmitter::_depthSet,
        &PAEmitter::_emitterScale, &PAEmitter::_particleColour, &PAEmitter::_colourRangeStart,
        &PAEmitter::_colourRangeEnd, &PAEmitter::_colourRangeSet, &PAEmitter::_keepLocal,
        &PAEmitter::_particleTextureCoords, &PAEmitter::_textureCoordsRangeStart, &PAEmitter::_textureCoordsRangeEnd,
        &PAEmitter::_textureCoordsRangeSet);
    // The link is not shared; prepareEmitter looks the entity up again for the copy.
    emitter->_emitsEntity = nullptr;
    emitter->_initialForceEmission = _forceEmission;
    emitter->_forceEmissionExecuted = false;
    emitter->_initialForceEmissionExecuted = false;

    emitter->setDynEmissionRate(_dynEmissionRate.clone());
    emitter->setDynTotalTimeToLive(_dynTotalTimeToLive.clone());
    emitter->setDynVelocity(_dynVelocity.clone());
    // The setter also turns its flag on, so the check keeps a duration that was never set from
    // counting as set in the copy. The same holds for the delay and the sizes.
    if (_durationSet) {
        emitter->setDynDuration(_dynDuration.clone());
    }
    if (_repeatDelaySet) {
        emitter->setDynRepeatDelay(_dynRepeatDelay.clone());
    }
    emitter->setDynParticleMass(_dynParticleMass.clone());
    emitter->setDynAngle(_dynAngle.clone());
    if (_allDimensionsSet) {
        emitter->setDynAllDimensions(_dynAllDimensions.clone());
    }
    if (_widthSet) {
        emitter->setDynWidth(_dynWidth.clone());
    }
    if (_heightSet) {
        emitter->setDynHeight(_dynHeight.clone());
    }
    if (_depthSet) {
        emitter->setDynDepth(_dynDepth.clone());
    }
}

} // namespace fw

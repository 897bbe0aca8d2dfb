/*
 * Simulates one emitter's particles on the CPU, as parallel arrays in _particleData whose first
 * _particleCount slots are live. Each update runs in a fixed order: births owed by the emission
 * rate go through addParticles, ages drop by dt, dead slots are refilled from the end, motion and
 * fades advance, and updateParticleQuads then lets a subclass write geometry. An init must size
 * the store before anything can be born, since _totalParticles and _allocatedParticles cap the
 * births. Joining a batch changes which quad a particle owns, tracked in atlasIndex, not how it
 * moves.
 */
#include "2d/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "2d/particles/ParticleBatchNode.h"
#include "base/Configuration.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "math/MathBase.h"
#include "renderer/Texture2D.h"

namespace fw {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

// The emitter's own generator: one multiply-add per draw, seeded once per
// emission batch from the C library. A draw is -1 + (low 15 bits) / 16384,
// made by placing those bits in the mantissa of 2.0 and subtracting 3.
inline float nextRandom(uint32_t& seed)
{
    seed = seed * 134775813u + 1u;
    // Shifted by 8, the 15 bits fill the top of the 23-bit mantissa under the exponent of 2.0, so
    // the float lies in [2, 4) and the draw in [-1, 1). Low bits of 0x4000 give 3.0 and so a draw
    // of 0; a draw of exactly 1 cannot occur.
    const uint32_t bits = ((seed & 0x7FFFu) << 8) | 0x40000000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
}

// More particles than a device draws at a frame rate only cost memory (about
// 200 bytes each); a file or a script asking for more is refused before
// anything is allocated.
constexpr int kDefaultMaxParticles = 65536;

inline float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    return createInitialized<ParticleSystem>(&ParticleSystem::initWithFile, plistFile);
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles)
{
    return createInitialized<ParticleSystem>(&ParticleSystem::initWithTotalParticles, numberOfParticles);
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem()
{
    _particleData.release();
    if (_texture) {
        _texture->release();
    }
}

bool ParticleSystem::init()
{
    // The call is virtual, so a subclass that overrides initWithTotalParticles gets its own set-up
    // here too.
    return initWithTotalParticles(150);
}

int ParticleSystem::getMaxParticlesSetting()
{
    // Read afresh at each call, so a changed setting counts from the next init or resize. A zero
    // or negative setting falls back to the default instead of refusing every system.
    const int limit = Configuration::getInstance()->getValue(kMaxParticlesKey, Value(kDefaultMaxParticles)).asInt();
    return limit > 0 ? limit : kDefaultMaxParticles;
}

bool ParticleSystem::acceptsTotal(int numberOfParticles)
{
    const int limit = getMaxParticlesSetting();
    if (numberOfParticles > limit) {
        log("ParticleSystem: %d particles refused, more than the limit of %d (setting \"%s\")", numberOfParticles,
            limit, kMaxParticlesKey);
        return false;
    }
    return numberOfParticles >= 0;
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    if (!acceptsTotal(numberOfParticles)) {
        // A refused total also drops what an earlier init left, so the store and all three counts
        // agree on zero.
        forgetParticles();
        return false;
    }
    _totalParticles = numberOfParticles;
    _particleData.release();
    // A store made again holds no particles: the old ones are gone.
    _particleCount = 0;
    if (!_particleData.init(numberOfParticles)) {
        forgetParticles();
        return false;
    }
    // Set only once the store exists. addParticles takes the smaller of this and _totalParticles
    // as its bound, so neither can lead it past the arrays.
    _allocatedParticles = numberOfParticles;
    // Filled even when standalone, so a later batch node or a copy never
    // reads an index that was not written.
    for (int i = 0; i < numberOfParticles; ++i) {
        _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    }
    // These defaults overwrite earlier choices, so a blend, position type or mode has to be set
    // after the init. Life, colours, sizes and the other emitter fields are left as they were.
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

void ParticleSystem::forgetParticles()
{
    _particleData.release();
    _particleCount = 0;
    _allocatedParticles = 0;
    _totalParticles = 0;
}

// ---------------------------------------------------------------- emission

void ParticleSystem::addParticles(int count)
{
    if (_paused) {
        return;
    }
    // Never past the slots the store and the quads have.
    const int room = std::max(0, std::min(_totalParticles, _allocatedParticles) - _particleCount);
    // Asking for more than fits is no error: with 150 slots and 140 live, a count of 30 births 10.
    count = std::min(count, room);
    if (count <= 0) {
        return;
    }
    // One C library draw seeds the whole batch and each later draw advances the same seed. The
    // order of the loops below therefore decides which number a property gets; a draw added in the
    // middle shifts all that follow.
    uint32_t seed = static_cast<uint32_t>(std::rand());
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;
    ParticleData& p = _particleData;

    for (int i = start; i < end; ++i) {
        // Lives are drawn first because every rate below is a difference divided by this value. A
        // life clamped to 0 makes that division infinite or not a number, but update's death pass
        // drops such a particle before it applies any rate.
        p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * nextRandom(seed));
    }
    for (int i = start; i < end; ++i) {
        p.posx[i] = _sourcePosition.x + _posVar.x * nextRandom(seed);
    }
    for (int i = start; i < end; ++i) {
        p.posy[i] = _sourcePosition.y + _posVar.y * nextRandom(seed);
    }

    // Colours, start then end; the end colours wait in the change arrays.
    auto drawColour = [&](float* out, float base, float variance) {
        for (int i = start; i < end; ++i) {
            out[i] = clamp01(base + variance * nextRandom(seed));
        }
    };
    drawColour(p.colorR, _startColor.r, _startColorVar.r);
    drawColour(p.colorG, _startColor.g, _startColorVar.g);
    drawColour(p.colorB, _startColor.b, _startColorVar.b);
    drawColour(p.colorA, _startColor.a, _startColorVar.a);
    drawColour(p.deltaColorR, _endColor.r, _endColorVar.r);
    drawColour(p.deltaColorG, _endColor.g, _endColorVar.g);
    drawColour(p.deltaColorB, _endColor.b, _endColorVar.b);
    drawColour(p.deltaColorA, _endColor.a, _endColorVar.a);
    auto toRate = [&](float* delta, const float* from) {
        for (int i = start; i < end; ++i) {
            // Turns a stored end value into a change per second: from 1.0 to 0.2 over 4 seconds
            // gives -0.2. It has to run after both ends are drawn, since it overwrites the end
            // value in place.
            delta[i] = (delta[i] - from[i]) / p.timeToLive[i];
        }
    };
    toRate(p.deltaColorR, p.colorR);
    toRate(p.deltaColorG, p.colorG);
    toRate(p.deltaColorB, p.colorB);
    toRate(p.deltaColorA, p.colorA);

    for (int i = start; i < end; ++i) {
        p.size[i] = std::max(0.0f, _startSize + _startSizeVar * nextRandom(seed));
    }
    // The sentinel is compared exactly and skips the variance draw as well, so the particle keeps
    // its start size for life.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        std::fill(p.deltaSize + start, p.deltaSize + end, 0.0f);
    } else {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * nextRandom(seed));
            p.deltaSize[i] = (endSize - p.size[i]) / p.timeToLive[i];
        }
    }

    for (int i = start; i < end; ++i) {
        p.rotation[i] = _startSpin + _startSpinVar * nextRandom(seed);
    }
    for (int i = start; i < end; ++i) {
        const float endSpin = _endSpin + _endSpinVar * nextRandom(seed);
        p.deltaRotation[i] = (endSpin - p.rotation[i]) / p.timeToLive[i];
    }

    // Records where the emitter stood at birth, in world space for FREE and in the parent's space
    // for RELATIVE. The quad pass compares this with the emitter's present place, so the type
    // should not change while particles live. GROUPED particles need no such record.
    Vec2 origin;
    if (_positionType == PositionType::FREE) {
        origin = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        origin = _position;
    }
    std::fill(p.startPosX + start, p.startPosX + end, origin.x);
    std::fill(p.startPosY + start, p.startPosY + end, origin.y);

    // Only the arrays of the current mode are filled. Switching the mode with particles alive
    // would make update read values that were not drawn for them.
    if (_emitterMode == Mode::RADIUS) {
        for (int i = start; i < end; ++i) {
            p.modeB.radius[i] = _modeB.startRadius + _modeB.startRadiusVar * nextRandom(seed);
        }
        for (int i = start; i < end; ++i) {
            // Angles and turn rates are set in degrees but stored in radians, so update can pass
            // them straight to cos and sin.
            p.modeB.angle[i] = (_angle + _angleVar * nextRandom(seed)) * MATH_DEG_TO_RAD;
        }
        for (int i = start; i < end; ++i) {
            p.modeB.degreesPerSecond[i] =
                (_modeB.rotatePerSecond + _modeB.rotatePerSecondVar * nextRandom(seed)) * MATH_DEG_TO_RAD;
        }
        if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            std::fill(p.modeB.deltaRadius + start, p.modeB.deltaRadius + end, 0.0f);
        } else {
            for (int i = start; i < end; ++i) {
                const float endRadius = _modeB.endRadius + _modeB.endRadiusVar * nextRandom(seed);
                p.modeB.deltaRadius[i] = (endRadius - p.modeB.radius[i]) / p.timeToLive[i];
            }
        }
    } else {
        for (int i = start; i < end; ++i) {
            p.modeA.radialAccel[i] = _modeA.radialAccel + _modeA.radialAccelVar * nextRandom(seed);
        }
        for (int i = start; i < end; ++i) {
            p.modeA.tangentialAccel[i] = _modeA.tangentialAccel + _modeA.tangentialAccelVar * nextRandom(seed);
        }
        for (int i = start; i < end; ++i) {
            const float a = (_angle + _angleVar * nextRandom(seed)) * MATH_DEG_TO_RAD;
            const float v = _modeA.speed + _modeA.speedVar * nextRandom(seed);
            // The direction arrays hold a velocity, not a unit vector: angle 90 with speed 100
            // stores about (0, 100).
            p.modeA.dirX[i] = std::cos(a) * v;
            p.modeA.dirY[i] = std::sin(a) * v;
        }
        if (_modeA.rotationIsDir) {
            for (int i = start; i < end; ++i) {
                // Replaces the start spin drawn above with the heading at birth. The sign is
                // reversed because a positive rotation turns the quad clockwise while atan2 counts
                // counter-clockwise, so a particle heading straight up gets -90. Later changes of
                // direction do not alter it; the spin rate still applies.
                p.rotation[i] = std::atan2(p.modeA.dirY[i], p.modeA.dirX[i]) * -kRadiansToDegrees;
            }
        }
    }
}

void ParticleSystem::stopSystem()
{
    _isActive = false;
    // With the counter cleared, a later resetSystem starts without births owed from before the
    // stop.
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    // Ends the lives instead of zeroing the count, so the next update retires them the normal way
    // and a batch gets their quads disabled. Births come before the death pass there, so the old
    // particles still hold their slots for that one step.
    std::fill(_particleData.timeToLive, _particleData.timeToLive + _particleCount, 0.0f);
}

// ---------------------------------------------------------------- frame

void ParticleSystem::update(float dt)
{
    if (_isActive && _emissionRate != 0.0f) {
        // Seconds per particle. At 50 per second this is 0.02; a dt of 0.05 makes wanted 2.5, so 2
        // are born and 0.01 second stays in the counter for the next frame.
        const float rate = 1.0f / _emissionRate;
        const int room = _totalParticles - _particleCount;
        // Time is not banked while the system is full, or a long full spell would end in a burst.
        if (_particleCount < _totalParticles) {
            _emitCounter = std::max(0.0f, _emitCounter + dt);
        }
        // Compared as floats before the conversion, so that a counter of any
        // size (or a rate of any sign) gives a count in [0, room].
        float wanted = _emitCounter / rate;
        // Written as a negated test so that a value that is not a number also becomes 0.
        if (!(wanted > 0.0f)) {
            wanted = 0.0f;
        }
        const int emitCount = room > 0 ? static_cast<int>(std::min(static_cast<float>(room), wanted)) : 0;
        addParticles(emitCount);
        // Charged even when addParticles returned early because emissions are paused, so resuming
        // does not release the births of the pause at once.
        _emitCounter -= rate * static_cast<float>(emitCount);

        _elapsed = std::max(0.0f, _elapsed + dt);
        if (_duration != DURATION_INFINITY && _duration < _elapsed) {
            stopSystem();
        }
    }

    ParticleData& p = _particleData;
    for (int i = 0; i < _particleCount; ++i) {
        // Newborn particles age by this frame's dt too, since emission has already run.
        p.timeToLive[i] -= dt;
    }

    // Dead particles leave; the last live one takes each freed slot, so the
    // live ones stay packed at the front. In a batch each particle keeps its
    // own quad: the dead one's quad index goes with the freed slot.
    for (int i = 0; i < _particleCount; ++i) {
        if (p.timeToLive[i] > 0.0f) {
            continue;
        }
        int last = _particleCount - 1;
        // Dead slots at the tail are dropped first, so the slot moved into i is known to be live.
        // With slots 0 to 4 and 1, 3 and 4 dead, the tail shrinks to 2, slot 2 moves into 1, and
        // two particles remain.
        while (last > i && p.timeToLive[last] <= 0.0f) {
            if (_batchNode) {
                _batchNode->disableParticle(_atlasIndex + static_cast<int>(p.atlasIndex[last]));
            }
            --_particleCount;
            --last;
        }
        // Read before copyParticle writes to slot i. Handing it to the vacated slot keeps each
        // quad index in use once, so the next birth there reuses the dead one's quad.
        const unsigned int deadQuad = p.atlasIndex[i];
        if (_batchNode) {
            _batchNode->disableParticle(_atlasIndex + static_cast<int>(deadQuad));
        }
        if (last > i) {
            p.copyParticle(i, last);
            p.atlasIndex[last] = deadQuad;
        }
        --_particleCount;
        // Reached only when a particle dies in this pass, so a system that has yet to birth
        // anything is not removed.
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            if (_parent) {
                // May release this system: nothing of it is touched after.
                _parent->removeChild(this, true);
            }
            return;
        }
    }

    const float flip = static_cast<float>(_yCoordFlipped);
    const int count = _particleCount;
    if (_emitterMode == Mode::GRAVITY) {
        for (int i = 0; i < count; ++i) {
            float nx = 0.0f;
            float ny = 0.0f;
            const float x = p.posx[i];
            const float y = p.posy[i];
            if (x != 0.0f || y != 0.0f) {
                const float length = std::sqrt(x * x + y * y);
                // Guards the division: a particle at the origin, or too close to it, has no
                // outward direction and feels gravity alone.
                if (length >= 2e-37f) {
                    nx = x / length;
                    ny = y / length;
                }
            }
            const float radial = p.modeA.radialAccel[i];
            const float tangential = p.modeA.tangentialAccel[i];
            // The radial push runs along (nx, ny) and the tangential one along (-ny, nx), a
            // quarter turn counter-clockwise. At (3, 4) these are (0.6, 0.8) and (-0.8, 0.6).
            // Velocity is advanced before position, so the step below already uses the new
            // velocity.
            p.modeA.dirX[i] += (_modeA.gravity.x + nx * radial - ny * tangential) * dt;
            p.modeA.dirY[i] += (_modeA.gravity.y + ny * radial + nx * tangential) * dt;
        }
        for (int i = 0; i < count; ++i) {
            p.posx[i] += p.modeA.dirX[i] * dt * flip;
        }
        for (int i = 0; i < count; ++i) {
            p.posy[i] += p.modeA.dirY[i] * dt * flip;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            p.modeB.angle[i] += p.modeB.degreesPerSecond[i] * dt;
        }
        for (int i = 0; i < count; ++i) {
            p.modeB.radius[i] += p.modeB.deltaRadius[i] * dt;
        }
        for (int i = 0; i < count; ++i) {
            // The position is rebuilt from angle and radius each frame, which overwrites the
            // source position given at birth. Angle 0 with radius 10 puts the particle at (-10,
            // 0).
            p.posx[i] = -std::cos(p.modeB.angle[i]) * p.modeB.radius[i];
        }
        for (int i = 0; i < count; ++i) {
            p.posy[i] = -std::sin(p.modeB.angle[i]) * p.modeB.radius[i] * flip;
        }
    }

    auto advance = [&](float* value, const float* delta) {
        for (int i = 0; i < count; ++i) {
            value[i] += delta[i] * dt;
        }
    };
    advance(p.colorR, p.deltaColorR);
    advance(p.colorG, p.deltaColorG);
    advance(p.colorB, p.deltaColorB);
    advance(p.colorA, p.deltaColorA);
    for (int i = 0; i < count; ++i) {
        // Size alone is clamped as it advances, because a negative one would turn the quad inside
        // out. Colours may drift slightly out of range.
        p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
    }
    advance(p.rotation, p.deltaRotation);

    // Runs after deaths and motion, so the geometry matches the packed live slots. It also runs
    // when the system is hidden or batched; only postStep is limited.
    updateParticleQuads();
    if (_visible && !_batchNode) {
        postStep();
    }
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // After the actions, so that a moved emitter births at its new place.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    // Pairs with the scheduling in onEnter: off the scene the particles freeze where they are and
    // go on when the node enters again.
    unscheduleUpdate();
    Node::onExit();
}

// ---------------------------------------------------------------- texture and blending

void ParticleSystem::setTexture(Texture2D* texture)
{
    // The reference taken here is the one the destructor releases.
    if (!assignRetained(_texture, texture)) {
        return;
    }
    refreshBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blendFunc != blendFunc) {
        _blendFunc = blendFunc;
        refreshBlendFunc();
    }
}

void ParticleSystem::refreshBlendFunc()
{
    if (!_texture) {
        return;
    }
    _opacityModifyRGB = false;
    // Only the premultiplied default is adapted to the texture. An additive or custom blend stays
    // as chosen, with opacity not modifying the colour.
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha()) {
            _opacityModifyRGB = true;
        } else {
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return _blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (_texture && !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

// ---------------------------------------------------------------- batch and totals

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode) {
        return;
    }
    _batchNode = batchNode;
    if (batchNode) {
        const int slots = std::min(_totalParticles, _allocatedParticles);
        for (int i = 0; i < slots; ++i) {
            // Back to particle i owning quad i, the layout a standalone system draws with, so
            // quads copied into the batch still belong to the right particles.
            _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
        }
    }
}

void ParticleSystem::setTotalParticles(int totalParticles)
{
    // The new limit may fall below the live count. Those particles live on, and births wait until
    // enough of them have died.
    _totalParticles = std::max(0, std::min(totalParticles, _allocatedParticles));
}

} // namespace fw

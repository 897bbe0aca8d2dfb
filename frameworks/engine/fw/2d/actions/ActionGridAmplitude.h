// What the mesh and tile effects share: the amplitude that waves, ripples,
// twirls and jumps are scaled by (with the rate an amplitude easing such as
// AccelAmplitude drives), the effects made of a number of waves and an
// amplitude, the phase of those waves over the run, and the settings and
// random offsets of the shaking effects.
#pragma once

#include <cstdlib>

#include "2d/actions/ActionGrid.h"
#include "base/fwCreate.h"

namespace fw {

// A grid effect (over Grid3DAction or TiledGrid3DAction) with an amplitude.
template <class Base>
class AmplitudeGridAction : public Base {
public:
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

protected:
    AmplitudeGridAction() = default;

    // The grid action's checks, then the amplitude at its full rate.
    bool initWithAmplitude(float duration, const Size& gridSize, float amplitude)
    {
        if (!this->GridAction::initWithDuration(duration, gridSize)) {
            return false;
        }
        _amplitude = amplitude;
        _amplitudeRate = 1.0f;
        return true;
    }

    float _amplitude = 0.0f;
    float _amplitudeRate = 0.0f;
};

// An amplitude effect of `waves` whole waves (or jumps) over its run, over
// Grid3DAction or TiledGrid3DAction; Self, the effect, is made and cloned
// from its duration, grid size, waves and amplitude.
template <class Base, class Self>
class WaveCountGridAction : public AmplitudeGridAction<Base> {
public:
    static Self* create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
    {
        return createInitialized<Self>(&WaveCountGridAction::initWithDuration, duration, gridSize, waves, amplitude);
    }
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
    {
        if (!this->initWithAmplitude(duration, gridSize, amplitude)) {
            return false;
        }
        _waves = waves;
        return true;
    }

protected:
    WaveCountGridAction() = default;

    // A new effect with this one's settings, for clone.
    Self* cloneSettings() const { return create(this->_duration, this->_gridSize, _waves, this->_amplitude); }

    unsigned int _waves = 0;
};

// An effect that moves points or tile corners by random offsets of up to
// `range` (in depth too when asked), over Grid3DAction or TiledGrid3DAction;
// Self, the effect, is made and cloned from its duration, grid size, range
// and depth flag.
template <class Base, class Self>
class ShakingGridAction : public Base {
public:
    static Self* create(float duration, const Size& gridSize, int range, bool shakeZ)
    {
        return createInitialized<Self>(&ShakingGridAction::initWithDuration, duration, gridSize, range, shakeZ);
    }
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
    {
        if (!this->GridAction::initWithDuration(duration, gridSize)) {
            return false;
        }
        _randrange = range;
        _shakeZ = shakeZ;
        return true;
    }

protected:
    ShakingGridAction() = default;

    // A new effect with this one's settings, for clone.
    Self* cloneSettings() const { return create(this->_duration, this->_gridSize, _randrange, _shakeZ); }

    int _randrange = 0;
    bool _shakeZ = false;
};

namespace gridfx {

constexpr float kPi = 3.1415927f;

// Where `waves` whole waves stand at the time (0 to 1) of the run, in radians.
inline float wavePhase(float time, unsigned int waves)
{
    return kPi * time * static_cast<float>(waves) * 2.0f;
}

// A random offset in [-range, range) from the C library's generator; a
// range below 1 gives 0 (there is nothing to draw from).
inline float randomOffset(int range)
{
    if (range <= 0) {
        return 0.0f;
    }
    const long long span = 2LL * range;
    return static_cast<float>(static_cast<int>(std::rand() % span) - range);
}

} // namespace gridfx

} // namespace fw

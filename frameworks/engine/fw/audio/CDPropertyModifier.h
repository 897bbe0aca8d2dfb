// Moves one numeric property of an audio object from a start value to an end
// value as the caller advances a fraction from 0 to 1: fades of a sound
// source's gain, of the sound engine's master gain or of a music channel's
// volume, pan sweeps and pitch bends. Modifiers keep no clock; the caller
// calls modify, typically once a frame, and may have the target stopped when
// the fraction reaches 1.
#pragma once

#include <memory>

namespace Resonance {

class CDLongAudioSource;
class CDSoundEngine;
class CDSoundSource;

enum tCDInterpolationType {
    kInterpolationLinear = 0,
    kInterpolationSCurve = 1,
    kInterpolationExponential = 2,
};

class CDFloatInterpolator {
public:
    CDFloatInterpolator(int type, float startVal, float endVal)
        : _start(startVal), _end(endVal), _interpolationType(type)
    {
    }

    // The end value once t is 1 or more (or not a number).
    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    float _start;
    float _end;
    int _interpolationType;
};

// The base modifies nothing; the classes below set one property each.
class CDPropertyModifier {
public:
    CDPropertyModifier(int interpolationType, float startVal, float endVal);
    virtual ~CDPropertyModifier() = default;

    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float startValue);
    float endValue() const { return _endValue; }
    void setEndValue(float endValue);
    int interpolationType() const { return _interpolator.interpolationType(); }
    void setInterpolationType(int type) { _interpolator.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }

protected:
    virtual void _setTargetProperty(float value) { (void)value; }
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}

private:
    CDFloatInterpolator _interpolator;
    float _startValue;
    float _endValue;
    bool _stopTargetWhenComplete = false;
};

// A sound source's property; stopping stops the source. The source is held.
class CDSoundSourceModifier : public CDPropertyModifier {
public:
    CDSoundSourceModifier(CDSoundSource* target, int interpolationType, float startVal, float endVal);
    ~CDSoundSourceModifier() override;
    CDSoundSourceModifier(const CDSoundSourceModifier&) = delete;
    CDSoundSourceModifier& operator=(const CDSoundSourceModifier&) = delete;

protected:
    void _stopTarget() override;
    CDSoundSource* _target;
};

class CDSoundSourceFader : public CDSoundSourceModifier {
public:
    using CDSoundSourceModifier::CDSoundSourceModifier;

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

class CDSoundSourcePanner : public CDSoundSourceModifier {
public:
    using CDSoundSourceModifier::CDSoundSourceModifier;

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

class CDSoundSourcePitchBender : public CDSoundSourceModifier {
public:
    using CDSoundSourceModifier::CDSoundSourceModifier;

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// The master gain; stopping stops every sound of the engine.
class CDSoundEngineFader : public CDPropertyModifier {
public:
    CDSoundEngineFader(std::shared_ptr<CDSoundEngine> target, int interpolationType, float startVal, float endVal);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    std::shared_ptr<CDSoundEngine> _target;
};

// A music channel's volume; stopping pauses the channel. The channel belongs
// to the audio manager and must outlive the fader.
class CDLongAudioSourceFader : public CDPropertyModifier {
public:
    CDLongAudioSourceFader(CDLongAudioSource* target, int interpolationType, float startVal, float endVal);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    CDLongAudioSource* _target;
};

} // namespace Resonance

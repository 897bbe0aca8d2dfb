/*
 * Turns a fraction into a property value and writes it to an audio object. While the fraction is
 * below 1, modify asks the interpolator for the value and passes it to the virtual setter, which
 * subclasses direct to a gain, pan, pitch or volume. From 1 on it writes the end value itself and
 * may then call the stop hook. With a null target the setters and stop hooks do nothing.
 */
#include "audio/CDPropertyModifier.h"

#include <cmath>

#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"

namespace Resonance {

float CDFloatInterpolator::interpolate(float t) const
{
    // Written as a negation so that a NaN fraction also yields the end value.
    if (!(t < 1.0f)) {
        return _end;
    }
    switch (_interpolationType) {
    case kInterpolationLinear:
        return _start + (_end - _start) * t;
    // Eases in and out: t = 0.25 gives 0.0625 * 2.5 = 0.15625, so between 0 and 8 the value is
    // 1.25.
    case kInterpolationSCurve: {
        const double td = t;
        const float h = static_cast<float>(td * td * (3.0 - 2.0 * td));
        return _start + h * (_end - _start);
    }
    case kInterpolationExponential:
        if (_end > _start) {
            // At 0 the formula would give 2^-10 - 0.001, just below zero, so that case returns the
            // start exactly. At 0.5 the rise has covered only 0.03025 of the range.
            const float d = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
            return _start + d * (_end - _start);
        }
        // Falling values drop fast at first: from 1 to 0, t = 0.5 already gives 0.03125.
        return _start + (_end - _start) * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

CDPropertyModifier::CDPropertyModifier(int interpolationType, float startVal, float endVal)
    : _interpolator(interpolationType, startVal, endVal), _startValue(startVal), _endValue(endVal)
{
}

void CDPropertyModifier::modify(float t)
{
    if (t < 1.0f) {
        _setTargetProperty(_interpolator.interpolate(t));
        return;
    }
    // Further calls at 1 or above write the end value again and, if the flag is set, stop the
    // target again.
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) {
        _stopTarget();
    }
}

void CDPropertyModifier::setStartValue(float startValue)
{
    // The interpolator holds its own copy, so both must change together or startValue() would
    // disagree with what modify writes.
    _startValue = startValue;
    _interpolator.setStart(startValue);
}

void CDPropertyModifier::setEndValue(float endValue)
{
    _endValue = endValue;
    _interpolator.setEnd(endValue);
}

CDSoundSourceModifier::CDSoundSourceModifier(CDSoundSource* target, int interpolationType, float startVal, float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(target)
{
    // Balanced by the release in the destructor.
    if (_target != nullptr) {
        _target->retain();
    }
}

CDSoundSourceModifier::~CDSoundSourceModifier()
{
    if (_target != nullptr) {
        _target->release();
    }
}

void CDSoundSourceModifier::_stopTarget()
{
    if (_target != nullptr) {
        _target->stop();
    }
}

void CDSoundSourceFader::_setTargetProperty(float value)
{
    if (_target != nullptr) {
        _target->setGain(value);
    }
}

float CDSoundSourceFader::_getTargetProperty()
{
    return _target != nullptr ? _target->gain() : 0.0f;
}

void CDSoundSourcePanner::_setTargetProperty(float value)
{
    if (_target != nullptr) {
        _target->setPan(value);
    }
}

float CDSoundSourcePanner::_getTargetProperty()
{
    return _target != nullptr ? _target->pan() : 0.0f;
}

void CDSoundSourcePitchBender::_setTargetProperty(float value)
{
    if (_target != nullptr) {
        _target->setPitch(value);
    }
}

float CDSoundSourcePitchBender::_getTargetProperty()
{
    return _target != nullptr ? _target->pitch() : 0.0f;
}

CDSoundEngineFader::CDSoundEngineFader(std::shared_ptr<CDSoundEngine> target, int interpolationType, float startVal,
                                       float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(std::move(target))
{
}

void CDSoundEngineFader::_setTargetProperty(float value)
{
    if (_target) {
        _target->setMasterGain(value);
    }
}

float CDSoundEngineFader::_getTargetProperty()
{
    return _target ? _target->masterGain() : 0.0f;
}

void CDSoundEngineFader::_stopTarget()
{
    if (_target) {
        _target->stopAllSounds();
    }
}

CDLongAudioSourceFader::CDLongAudioSourceFader(CDLongAudioSource* target, int interpolationType, float startVal,
                                               float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(target)
{
}

void CDLongAudioSourceFader::_setTargetProperty(float value)
{
    if (_target != nullptr) {
        _target->setVolume(value);
    }
}

float CDLongAudioSourceFader::_getTargetProperty()
{
    return _target != nullptr ? _target->volume() : 0.0f;
}

void CDLongAudioSourceFader::_stopTarget()
{
    if (_target != nullptr) {
        _target->pause();
    }
}

} // namespace Resonance

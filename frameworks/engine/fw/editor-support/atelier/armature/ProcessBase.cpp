/*
 * Counts time in frames within a span and hands the progress to onProgress, which subclasses
 * override.
 */
#include "editor-support/atelier/armature/ProcessBase.h"

#include <cmath>

namespace atelier {

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing)
{
    _completed = false;
    _paused = false;
    _playing = true;
    _frameTime = 0.0f;
    _spanFrames = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause()
{
    _paused = true;
    _playing = false;
}

void ProcessBase::resume()
{
    _paused = false;
    _playing = true;
}

void ProcessBase::stop()
{
    _completed = true;
    _playing = false;
}

void ProcessBase::update(float delta)
{
    // A step of more than one second is dropped whole, so a long stall does not make the animation
    // leap.
    if (_completed || _paused || delta > 1.0f || _durationFrames < 1) {
        return;
    }
    if (_spanFrames <= 0) {
        _progress = 1.0f;
        _frameTime = 0.0f;
    } else {
        // At 60 frames a second, a delta of 1/30 adds 2 frames, or 0.2 of a 10-frame span.
        // Progress is taken before the wrap: frame 11 reports 1.1 and leaves 1.
        _frameTime += _timeScale * (delta / _frameInterval);
        _progress = _frameTime / static_cast<float>(_spanFrames);
        _frameTime = std::fmod(_frameTime, static_cast<float>(_spanFrames));
    }
    onProgress();
}

int ProcessBase::getCurrentFrameIndex()
{
    _frameIndex = static_cast<int>(_progress * static_cast<float>(_durationFrames - 1));
    return _frameIndex;
}

void ProcessBase::jumpToFrame(int frameIndex)
{
    if (_loopState == -3) {
        _loopState = 2;
    } else if (_loopState == -2) {
        _loopState = 0;
    }
    _frameIndex = frameIndex;
    _spanFrames = _tweenDuration;
}

} // namespace atelier

// The playback clock shared by an armature's animation and its bones'
// tweens: advances a frame counter by time and turns it into progress.
#pragma once

#include "base/Ref.h"

namespace atelier {

// The clock behind a playback: play sets the span and clears the counter, update advances it, and
// onProgress is the hook where a subclass acts on the new progress and may begin another span.
class ProcessBase : public fw::Ref {
public:
    ProcessBase() = default;

    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    virtual void update(float delta);
    virtual int getCurrentFrameIndex();
    virtual void setTimeScale(float timeScale) { _timeScale = timeScale; }
    virtual float getTimeScale() const { return _timeScale; }
    // Sets the flag alone, while pause and resume change _playing as well.
    virtual void setPaused(bool paused) { _paused = paused; }
    virtual bool isPaused() const { return _paused; }
    virtual void setCompleted(bool completed) { _completed = completed; }
    virtual bool isCompleted() const { return _completed; }
    virtual void setPlaying(bool playing) { _playing = playing; }
    virtual bool isPlaying() const { return _playing; }
    virtual float getProgress() const { return _progress; }
    virtual int getDurationFrames() const { return _durationFrames; }
    virtual void jumpToFrame(int frameIndex);
    virtual void onProgress() {}

protected:
    float _timeScale = 1.0f;
    bool _paused = true;
    // Together with _paused, this keeps a new clock still until play is called.
    bool _completed = true;
    bool _playing = false;
    float _progress = 0.0f;
    // The base play does not set it, and update does nothing while it is below 1.
    int _durationFrames = 0;
    int _loopState = 1;
    int _tweenEasing = 0;
    float _frameInterval = 1.0f / 60.0f;
    int _tweenDuration = 0;
    // Counted in frames, not seconds, and kept below _spanFrames by the wrap in update.
    float _frameTime = 0.0f;
    int _frameIndex = 0;
    int _spanFrames = 0;
};

} // namespace atelier

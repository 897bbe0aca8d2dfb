// A bone's frame interpolator: plays one bone's key frames of a movement.
// Every frame it turns the clock into a position between two key frames,
// writes the interpolated transform and colour into the bone's tween data,
// and on reaching a key frame switches the bone's display, Z order and blend
// function, starts a child armature's movement and raises frame events.
#pragma once

#include "editor-support/atelier/armature/FrameData.h"
#include "editor-support/atelier/armature/ProcessBase.h"

namespace atelier {

class ArmatureAnimation;
class Bone;
class MovementBoneData;

class Tween : public ProcessBase {
public:
    // Loop modes of the clock.
    static constexpr int LOOP_SINGLE_FRAME = -4;
    static constexpr int LOOP_TO_ONCE = -3;
    static constexpr int LOOP_TO_LOOPING = -2;
    static constexpr int LOOP_LOOPING = 0;
    static constexpr int LOOP_ONCE = 2;
    // A key frame of this easing holds the bone still until the next one.
    static constexpr int EASING_HOLD = 10000;

    static Tween* create(Bone* bone);
    Tween() = default;
    ~Tween() override;

    void onProgress() override;

    virtual bool init(Bone* bone);
    // Starts the bone's key frames of a movement: `durationTo` frames of
    // transition from the present pose, then passes of `durationTween`
    // frames (scaled by the bone movement); `loop` non-zero repeats.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
    using ProcessBase::play;
    // Moves the clock to a frame of the movement and plays on from there.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setBoneMovement(MovementBoneData* movementBoneData) { _movementBoneData = movementBoneData; }
    virtual MovementBoneData* getBoneMovement() const { return _movementBoneData; }

    // The eased position within the key-frame segment that holds `progress`
    // of the movement; entering a new segment raises the events of the key
    // frames passed on the way.
    virtual float locateKeyFrames(float progress);
    // Interpolation now runs from key frame `from` towards `to`.
    virtual void setSegment(FrameData* from, FrameData* to, bool limit);
    // Writes the pose at `position` of the segment into `target` (the tween
    // data when null) and returns it.
    virtual FrameData* applyTweenTo(float position, FrameData* target = nullptr);
    virtual void applyColorTo(float position, FrameData* target);
    virtual void enterKeyFrame(FrameData* keyFrame);

    // Held by reference: frame events reach it while the tween runs.
    void setAnimation(ArmatureAnimation* animation);
    ArmatureAnimation* getAnimation() const { return _animation; }

protected:
    void resetSegment();
    void finish(float* progress);

    MovementBoneData* _movementBoneData = nullptr;
    FrameData* _tweenData = nullptr;
    // The key frame being left, and the change from it to the next one.
    FrameData _from;
    FrameData _between;
    Bone* _bone = nullptr;
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    ArmatureAnimation* _animation = nullptr;
    bool _passLastFrame = false;
};

} // namespace atelier

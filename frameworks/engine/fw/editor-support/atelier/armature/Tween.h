// A bone's frame interpolator: plays one bone's key frames of a movement and
// writes the current values into the bone's tween data.
#pragma once

#include "editor-support/atelier/armature/ProcessBase.h"

namespace atelier {

class ArmatureAnimation;
class Bone;
class FrameData;
class MovementBoneData;

class Tween : public ProcessBase {
public:
    Tween() = default;

    virtual bool init(Bone* bone);

    // Starts the bone's key frames of a movement. Interpolation between key
    // frames is not done yet: the first key frame's values are applied.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
    using ProcessBase::play;
    // Moves the clock to a frame of the movement and plays on from there.
    virtual void gotoAndPlay(int frameIndex);

    void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    ArmatureAnimation* getAnimation() const { return _animation; }
    MovementBoneData* getMovementBoneData() const { return _movementBoneData; }

protected:
    MovementBoneData* _movementBoneData = nullptr;
    FrameData* _tweenData = nullptr;
    Bone* _bone = nullptr;
    ArmatureAnimation* _animation = nullptr;
};

} // namespace atelier

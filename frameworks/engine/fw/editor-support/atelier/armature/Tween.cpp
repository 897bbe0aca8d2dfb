#include "editor-support/atelier/armature/Tween.h"

#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"

namespace atelier {

bool Tween::init(Bone* bone)
{
    _bone = bone;
    _tweenData = bone ? bone->getTweenData() : nullptr;
    _animation = bone && bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing)
{
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    _movementBoneData = movementBoneData;
    FrameData* first = movementBoneData ? movementBoneData->getFrameData(0) : nullptr;
    if (!first || !_bone || !_tweenData) {
        return;
    }
    _tweenData->copy(first);
    _bone->changeDisplayWithIndex(first->displayIndex, false);
    _bone->setTransformDirty(true);
}

void Tween::gotoAndPlay(int frameIndex)
{
    _playing = true;
    _completed = false;
    _paused = false;
    jumpToFrame(frameIndex);
}

} // namespace atelier

#include "editor-support/atelier/armature/ArmatureAnimation.h"

#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/atelier/armature/Tween.h"

namespace atelier {

ArmatureAnimation::~ArmatureAnimation()
{
    if (_animationData) {
        _animationData->release();
    }
}

bool ArmatureAnimation::init(Armature* armature)
{
    _armature = armature;
    return true;
}

void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    if (data == _animationData) {
        return;
    }
    if (data) {
        data->retain();
    }
    if (_animationData) {
        _animationData->release();
    }
    _animationData = data;
}

void ArmatureAnimation::update(float delta)
{
    ProcessBase::update(delta);
    if (!_armature) {
        return;
    }
    for (auto& entry : _armature->getBoneDic()) {
        entry.second->getTween()->update(delta);
    }
}

} // namespace atelier

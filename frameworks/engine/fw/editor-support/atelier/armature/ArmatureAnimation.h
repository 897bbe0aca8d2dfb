// Plays an armature's movements: owns the movement data it was given and
// steps the clock of every bone's tween.
#pragma once

#include "editor-support/atelier/armature/ProcessBase.h"

namespace atelier {

class AnimationData;
class Armature;

class ArmatureAnimation : public ProcessBase {
public:
    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);

    // Retained; null clears it.
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }

    void update(float delta) override;

protected:
    AnimationData* _animationData = nullptr;
    Armature* _armature = nullptr;
};

} // namespace atelier

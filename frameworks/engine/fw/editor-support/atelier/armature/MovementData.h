// One named animation of an armature: the bones it moves.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/fwMap.h"
#include "editor-support/atelier/armature/MovementBoneData.h"

namespace atelier {

class MovementData : public fw::Ref {
public:
    static MovementData* create();

    // Replaces the entry of the same bone.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    int duration = 0; // frames
    float scale = 1.0f;
    int transitionFrames = 0;
    int tweenFrames = 0; // 0: the duration
    bool loop = true;
    int easing = 0;
    fw::Map<std::string, MovementBoneData*> boneMovements;
};

} // namespace atelier

// A transform constraint's definition: bones copying part of a target's
// world transform.
#pragma once

#include "BoneData.h"

namespace sinew {

struct snTransformConstraintData {
    const char* name;
    int bonesCount;
    snBoneData** bones;
    snBoneData* target;
    float rotateMix, translateMix, scaleMix, shearMix;
    float offsetRotation, offsetX, offsetY, offsetScaleX, offsetScaleY, offsetShearY;
};

snTransformConstraintData* snTransformConstraintData_create(const char* name);
void snTransformConstraintData_dispose(snTransformConstraintData* self);

} // namespace sinew

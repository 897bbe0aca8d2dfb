// Bones that take part of a target bone's world rotation, position, scale
// and shear.
#pragma once

#include "Bone.h"
#include "TransformConstraintData.h"

namespace sinew {

struct snSkeleton;

struct snTransformConstraint {
    snTransformConstraintData* data;
    int bonesCount; // 0 when a bone is missing
    snBone** bones;
    snBone* target;
    float rotateMix, translateMix, scaleMix, shearMix;
};

snTransformConstraint* snTransformConstraint_create(snTransformConstraintData* data, const snSkeleton* skeleton);
void snTransformConstraint_dispose(snTransformConstraint* self);
// Changes only world transforms.
void snTransformConstraint_apply(snTransformConstraint* self);

} // namespace sinew

// Inverse kinematics: one bone, or a parent and child, turned toward a
// target bone.
#pragma once

#include "Bone.h"
#include "IkConstraintData.h"

namespace sinew {

struct snSkeleton;

struct snIkConstraint {
    snIkConstraintData* data;
    int bonesCount; // 1 or 2; 0 when a bone or the target is missing
    snBone** bones;
    snBone* target;
    int bendDirection;
    float mix;
    int level; // the depth of the first bone
};

snIkConstraint* snIkConstraint_create(snIkConstraintData* data, const snSkeleton* skeleton);
void snIkConstraint_dispose(snIkConstraint* self);
// Changes only world transforms (and the applied rotation).
void snIkConstraint_apply(snIkConstraint* self);
void snIkConstraint_apply1(snBone* bone, float targetX, float targetY, float alpha);
void snIkConstraint_apply2(snBone* parent, snBone* child, float targetX, float targetY, int bendDirection, float alpha);

} // namespace sinew

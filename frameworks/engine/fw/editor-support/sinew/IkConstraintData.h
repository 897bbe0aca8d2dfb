// An IK constraint's definition: one or two bones reaching for a target.
#pragma once

#include "BoneData.h"

namespace sinew {

struct snIkConstraintData {
    const char* name;
    int bonesCount;
    snBoneData** bones;
    snBoneData* target;
    int bendDirection;
    float mix;
};

snIkConstraintData* snIkConstraintData_create(const char* name);
void snIkConstraintData_dispose(snIkConstraintData* self);

} // namespace sinew

// A path constraint's definition: bones placed along a slot's path.
#pragma once

#include "BoneData.h"
#include "SlotData.h"

namespace sinew {

// Fixed is a distance along the path; percent is multiplied by the path's length, so 0.5 is
// halfway.
enum snPositionMode { SN_POSITION_MODE_FIXED, SN_POSITION_MODE_PERCENT };
// Length adds the spacing to each bone's world length, fixed uses it alone, and percent multiplies
// it by the path's length.
enum snSpacingMode { SN_SPACING_MODE_LENGTH, SN_SPACING_MODE_FIXED, SN_SPACING_MODE_PERCENT };
enum snRotateMode { SN_ROTATE_MODE_TANGENT, SN_ROTATE_MODE_CHAIN, SN_ROTATE_MODE_CHAIN_SCALE };

struct snPathConstraintData {
    const char* name;
    int bonesCount;
    snBoneData** bones;
    snSlotData* target;
    int positionMode;
    int spacingMode;
    int rotateMode;
    float offsetRotation, position, spacing, rotateMix, translateMix;
};

snPathConstraintData* snPathConstraintData_create(const char* name);
void snPathConstraintData_dispose(snPathConstraintData* self);

} // namespace sinew

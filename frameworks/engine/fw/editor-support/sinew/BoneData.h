// A bone's definition: its place in the hierarchy and setup transform.
#pragma once

namespace sinew {

struct snBoneData {
    int index;
    const char* name;
    snBoneData* parent;
    float length;
    float x, y, rotation, scaleX, scaleY, shearX, shearY;
    int inheritRotation, inheritScale;
};

// Copies the name; scale 1 and both inherit flags on.
snBoneData* snBoneData_create(int index, const char* name, snBoneData* parent);
void snBoneData_dispose(snBoneData* self);

} // namespace sinew

// A bone of a skeleton instance: its local transform, which timelines write,
// and its world transform, which the skeleton's update pass computes.
#pragma once

#include "BoneData.h"

namespace sinew {

struct snSkeleton;

struct snBone {
    snBoneData* data;
    snSkeleton* skeleton;
    snBone* parent;
    int childrenCount;
    snBone** children;
    float x, y, rotation, scaleX, scaleY, shearX, shearY;
    float appliedRotation; // what the last world transform used
    float a, b, worldX;
    float c, d, worldY;
    float worldSignX, worldSignY;
    int sorted;
};

// Takes the local transform from the data; the world fields stay 0.
snBone* snBone_create(snBoneData* data, snSkeleton* skeleton, snBone* parent);
void snBone_dispose(snBone* self);
void snBone_setToSetupPose(snBone* self);
void snBone_updateWorldTransform(snBone* self);
void snBone_updateWorldTransformWith(snBone* self, float x, float y, float rotation, float scaleX, float scaleY,
                                     float shearX, float shearY);
void snBone_localToWorld(const snBone* self, float localX, float localY, float* worldX, float* worldY);
// An angle in radians brought toward [-pi, pi] by one turn either way: the
// difference of two angles needs no more.
float snBone_wrapRadians(float radians);
// Turns the bone's world axes by `mix` of `radians`, the angle wrapped first.
void snBone_rotateWorld(snBone* self, float radians, float mix);

} // namespace sinew

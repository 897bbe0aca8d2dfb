// A posable instance of shared skeleton data: bones, slots, constraints,
// the draw order and the precomputed order of one world-transform pass.
#pragma once

#include "Bone.h"
#include "IkConstraint.h"
#include "PathConstraint.h"
#include "SkeletonData.h"
#include "Slot.h"
#include "TransformConstraint.h"

namespace sinew {

enum snUpdateType {
    SN_UPDATE_BONE,
    SN_UPDATE_IK_CONSTRAINT,
    SN_UPDATE_PATH_CONSTRAINT,
    SN_UPDATE_TRANSFORM_CONSTRAINT
};

struct snUpdate {
    int type; // an snUpdateType
    void* object;
};

struct snSkeleton {
    snSkeletonData* data; // shared, not owned
    int bonesCount;
    snBone** bones;
    snBone* root;
    int slotsCount;
    snSlot** slots;
    snSlot** drawOrder;
    int ikConstraintsCount;
    snIkConstraint** ikConstraints;
    snIkConstraint** ikConstraintsSorted; // by the depth of their first bone
    int transformConstraintsCount;
    snTransformConstraint** transformConstraints;
    int pathConstraintsCount;
    snPathConstraint** pathConstraints;
    snSkin* skin;
    float r, g, b, a;
    float time;
    int flipX, flipY;
    float x, y;
    int updateCacheCount;
    int updateCacheCapacity;
    snUpdate* updateCache;
};

// Bones in the setup pose, slots with their setup attachments; the world
// transforms stay 0 until the first update pass.
snSkeleton* snSkeleton_create(snSkeletonData* data);
// Frees the instance, never the data.
void snSkeleton_dispose(snSkeleton* self);
// Rebuilds the order of the world-transform pass.
void snSkeleton_updateCache(snSkeleton* self);
// One pass over the update cache: bones and constraints in order.
void snSkeleton_updateWorldTransform(const snSkeleton* self);
void snSkeleton_setToSetupPose(const snSkeleton* self);
void snSkeleton_setBonesToSetupPose(const snSkeleton* self);
void snSkeleton_setSlotsToSetupPose(const snSkeleton* self);
snBone* snSkeleton_findBone(const snSkeleton* self, const char* boneName);
int snSkeleton_findBoneIndex(const snSkeleton* self, const char* boneName);
snSlot* snSkeleton_findSlot(const snSkeleton* self, const char* slotName);
int snSkeleton_findSlotIndex(const snSkeleton* self, const char* slotName);
// Null clears the skin (1); an unknown name changes nothing (0).
int snSkeleton_setSkinByName(snSkeleton* self, const char* skinName);
void snSkeleton_setSkin(snSkeleton* self, snSkin* skin);
// The attachment in the current skin, else in the default skin, else null.
snAttachment* snSkeleton_getAttachmentForSlotName(const snSkeleton* self, const char* slotName,
                                                  const char* attachmentName);
snAttachment* snSkeleton_getAttachmentForSlotIndex(const snSkeleton* self, int slotIndex, const char* attachmentName);
// 1 when set (a null name empties the slot); 0 for an unknown slot or
// attachment, which leaves everything as it was.
int snSkeleton_setAttachment(snSkeleton* self, const char* slotName, const char* attachmentName);
snIkConstraint* snSkeleton_findIkConstraint(const snSkeleton* self, const char* constraintName);
snTransformConstraint* snSkeleton_findTransformConstraint(const snSkeleton* self, const char* constraintName);
snPathConstraint* snSkeleton_findPathConstraint(const snSkeleton* self, const char* constraintName);
void snSkeleton_update(snSkeleton* self, float deltaTime);

// Moves a skeleton showing the old skin's attachments to this skin's.
void snSkin_attachAll(const snSkin* self, snSkeleton* skeleton, const snSkin* oldSkin);

} // namespace sinew

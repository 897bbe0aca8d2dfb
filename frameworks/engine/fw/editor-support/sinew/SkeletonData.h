// One loaded skeleton definition, shared read-only by every skeleton made
// from it; it owns everything it holds.
#pragma once

#include "Animation.h"
#include "BoneData.h"
#include "EventData.h"
#include "IkConstraintData.h"
#include "PathConstraintData.h"
#include "Skin.h"
#include "SlotData.h"
#include "TransformConstraintData.h"

namespace sinew {

struct snSkeletonData {
    const char* version;
    const char* hash;
    float width, height;
    int bonesCount;
    snBoneData** bones; // a parent always precedes its children
    int slotsCount;
    snSlotData** slots; // in setup draw order
    int skinsCount;
    snSkin** skins;
    snSkin* defaultSkin;
    int eventsCount;
    snEventData** events;
    int animationsCount;
    snAnimation** animations;
    int ikConstraintsCount;
    snIkConstraintData** ikConstraints;
    int transformConstraintsCount;
    snTransformConstraintData** transformConstraints;
    int pathConstraintsCount;
    snPathConstraintData** pathConstraints;
    int eventLoaded;
};

snSkeletonData* snSkeletonData_create();
void snSkeletonData_dispose(snSkeletonData* self);

// Exact, byte-wise name lookups; the first match in array order, null (or
// -1 for the index lookups) when absent.
snBoneData* snSkeletonData_findBone(const snSkeletonData* self, const char* boneName);
int snSkeletonData_findBoneIndex(const snSkeletonData* self, const char* boneName);
snSlotData* snSkeletonData_findSlot(const snSkeletonData* self, const char* slotName);
int snSkeletonData_findSlotIndex(const snSkeletonData* self, const char* slotName);
snSkin* snSkeletonData_findSkin(const snSkeletonData* self, const char* skinName);
snEventData* snSkeletonData_findEvent(const snSkeletonData* self, const char* eventName);
snAnimation* snSkeletonData_findAnimation(const snSkeletonData* self, const char* animationName);
snIkConstraintData* snSkeletonData_findIkConstraint(const snSkeletonData* self, const char* constraintName);
snTransformConstraintData* snSkeletonData_findTransformConstraint(const snSkeletonData* self,
                                                                  const char* constraintName);
snPathConstraintData* snSkeletonData_findPathConstraint(const snSkeletonData* self, const char* constraintName);

} // namespace sinew

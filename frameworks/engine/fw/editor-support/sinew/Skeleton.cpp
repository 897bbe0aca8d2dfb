/*
 * Builds a posed skeleton from shared data, decides in which order its bones and constraints are
 * computed, and looks up and switches skins and attachments. updateCache flattens the dependencies
 * into a list, and updateWorldTransform replays that list, so the sorting cost is not paid on each
 * pose. The sorting works through the sorted flag on each bone: set means that its current entry
 * is in the list, and clearing it lets the bone be entered again after a constraint has moved its
 * parent. Bones, slots and constraints belong to the skeleton; the data and the skin do not.
 */
#include "Skeleton.h"

#include <cstring>

#include "Extension.h"
#include "PathAttachment.h"

namespace sinew {

namespace {

// Appends one step. The capacity chosen in updateCache can be exceeded because a bone may be
// entered more than once, so the array doubles when full. The old array is freed only after its
// entries are copied.
void addToCache(snSkeleton* self, int type, void* object)
{
    if (self->updateCacheCount == self->updateCacheCapacity) {
        const int capacity = self->updateCacheCapacity > 0 ? self->updateCacheCapacity * 2 : 8;
        snUpdate* cache = SN_CALLOC(snUpdate, capacity);
        if (!cache) {
            return;
        }
        if (self->updateCacheCount > 0) {
            std::memcpy(cache, self->updateCache, sizeof(snUpdate) * static_cast<size_t>(self->updateCacheCount));
        }
        SN_FREE(self->updateCache);
        self->updateCache = cache;
        self->updateCacheCapacity = capacity;
    }
    self->updateCache[self->updateCacheCount++] = {type, object};
}

// Enters the bone after its ancestors, since its world transform builds on its parent's. It stops
// at a bone already sorted, and accepts null, so a root's parent or a missing target needs no
// check by the caller.
void sortBone(snSkeleton* self, snBone* bone)
{
    if (!bone || bone->sorted) {
        return;
    }
    sortBone(self, bone->parent);
    bone->sorted = 1;
    addToCache(self, SN_UPDATE_BONE, bone);
}

// Clears the flags below a bone that a constraint has changed, so that sortBone enters those
// descendants again after the constraint. It does not descend past a bone that is not sorted.
void sortReset(snBone** bones, int count)
{
    for (int i = 0; i < count; ++i) {
        snBone* bone = bones[i];
        if (bone && bone->sorted) {
            sortReset(bone->children, bone->childrenCount);
            bone->sorted = 0;
        }
    }
}

void sortPathAttachmentBones(snSkeleton* self, const snAttachment* attachment, snBone* slotBone)
{
    if (!attachment || attachment->type != SN_ATTACHMENT_PATH) {
        return;
    }
    const snVertexAttachment* path = reinterpret_cast<const snVertexAttachment*>(attachment);
    if (!path->bones) {
        // Without weights the path follows only the slot's bone.
        sortBone(self, slotBone);
        return;
    }
    // The list holds, for each vertex, a bone count and then that many bone indices. For 2, 4, 7,
    // 1, 4 the first vertex uses bones 4 and 7 and the second uses bone 4. The second test on i
    // keeps a count that is too large from reading past the end.
    for (int i = 0; i < path->bonesCount;) {
        int n = path->bones[i++];
        for (n += i; i < n && i < path->bonesCount; ++i) {
            const int index = path->bones[i];
            if (index >= 0 && index < self->bonesCount) {
                sortBone(self, self->bones[index]);
            }
        }
    }
}

// Takes in every path a skin offers for the slot, not just the one on show, so the order still
// holds when another of them is attached.
void sortPathSkinBones(snSkeleton* self, const snSkin* skin, int slotIndex, snBone* slotBone)
{
    for (const snSkinEntry* entry = skin->entries; entry; entry = entry->next) {
        if (entry->slotIndex == slotIndex) {
            sortPathAttachmentBones(self, entry->attachment, slotBone);
        }
    }
}

// Counts the ancestors: 0 for a root or null, 2 for a grandchild of a root.
int depthOf(const snBone* bone)
{
    int level = 0;
    for (const snBone* p = bone ? bone->parent : nullptr; p; p = p->parent) {
        ++level;
    }
    return level;
}

} // namespace

// The order of construction matters: slots need the bones, constraints look up bones and slots by
// name, and the cache needs all of them.
snSkeleton* snSkeleton_create(snSkeletonData* data)
{
    snSkeleton* self = SN_NEW(snSkeleton);
    self->data = data;

    self->bonesCount = data->bonesCount;
    self->bones = SN_CALLOC(snBone*, self->bonesCount);
    int* childrenCounts = SN_CALLOC(int, self->bonesCount);
    for (int i = 0; i < self->bonesCount; ++i) {
        snBoneData* boneData = data->bones[i];
        snBone* parent = nullptr;
        if (boneData->parent) {
            // Parents precede their children, so the parent's bone exists.
            const int parentIndex = boneData->parent->index;
            // A parent index that is not below the bone's own is ignored, and the bone then starts
            // without a parent.
            if (parentIndex >= 0 && parentIndex < i) {
                parent = self->bones[parentIndex];
                ++childrenCounts[parentIndex];
            }
        }
        self->bones[i] = snBone_create(boneData, self, parent);
    }
    for (int i = 0; i < self->bonesCount; ++i) {
        // The counts from the first pass give each children array its exact size; childrenCount
        // then serves as the fill index below.
        self->bones[i]->children = SN_CALLOC(snBone*, childrenCounts[i]);
    }
    for (int i = 0; i < self->bonesCount; ++i) {
        snBone* bone = self->bones[i];
        if (bone->parent) {
            bone->parent->children[bone->parent->childrenCount++] = bone;
        }
    }
    self->root = self->bonesCount > 0 ? self->bones[0] : nullptr;

    self->slotsCount = data->slotsCount;
    self->slots = SN_CALLOC(snSlot*, self->slotsCount);
    for (int i = 0; i < self->slotsCount; ++i) {
        snSlotData* slotData = data->slots[i];
        const int boneIndex = slotData->boneData ? slotData->boneData->index : -1;
        // A slot whose bone is unset or out of range hangs on the root.
        snBone* bone = boneIndex >= 0 && boneIndex < self->bonesCount ? self->bones[boneIndex] : self->root;
        self->slots[i] = snSlot_create(slotData, bone);
    }
    // A separate array of the same pointers, so slots can be drawn in another order while their
    // indices in slots stay fixed.
    self->drawOrder = SN_CALLOC(snSlot*, self->slotsCount);
    if (self->slotsCount > 0) {
        std::memcpy(self->drawOrder, self->slots, sizeof(snSlot*) * static_cast<size_t>(self->slotsCount));
    }

    self->ikConstraintsCount = data->ikConstraintsCount;
    self->ikConstraints = SN_CALLOC(snIkConstraint*, self->ikConstraintsCount);
    // Working space for updateCache, kept so that sorting does not disturb the order of
    // ikConstraints.
    self->ikConstraintsSorted = SN_CALLOC(snIkConstraint*, self->ikConstraintsCount);
    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        self->ikConstraints[i] = snIkConstraint_create(data->ikConstraints[i], self);
    }
    self->transformConstraintsCount = data->transformConstraintsCount;
    self->transformConstraints = SN_CALLOC(snTransformConstraint*, self->transformConstraintsCount);
    for (int i = 0; i < self->transformConstraintsCount; ++i) {
        self->transformConstraints[i] = snTransformConstraint_create(data->transformConstraints[i], self);
    }
    self->pathConstraintsCount = data->pathConstraintsCount;
    self->pathConstraints = SN_CALLOC(snPathConstraint*, self->pathConstraintsCount);
    for (int i = 0; i < self->pathConstraintsCount; ++i) {
        self->pathConstraints[i] = snPathConstraint_create(data->pathConstraints[i], self);
    }

    self->r = self->g = self->b = self->a = 1;
    snSkeleton_updateCache(self);
    SN_FREE(childrenCounts);
    return self;
}

// Disposes of each object through the array that owns it. drawOrder and ikConstraintsSorted repeat
// pointers held elsewhere, so only the arrays themselves are freed.
void snSkeleton_dispose(snSkeleton* self)
{
    SN_FREE(self->updateCache);
    for (int i = 0; i < self->bonesCount; ++i) {
        snBone_dispose(self->bones[i]);
    }
    SN_FREE(self->bones);
    for (int i = 0; i < self->slotsCount; ++i) {
        snSlot_dispose(self->slots[i]);
    }
    SN_FREE(self->slots);
    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        snIkConstraint_dispose(self->ikConstraints[i]);
    }
    SN_FREE(self->ikConstraints);
    SN_FREE(self->ikConstraintsSorted);
    for (int i = 0; i < self->transformConstraintsCount; ++i) {
        snTransformConstraint_dispose(self->transformConstraints[i]);
    }
    SN_FREE(self->transformConstraints);
    for (int i = 0; i < self->pathConstraintsCount; ++i) {
        snPathConstraint_dispose(self->pathConstraints[i]);
    }
    SN_FREE(self->pathConstraints);
    SN_FREE(self->drawOrder);
    SN_FREE(self);
}

// Rebuilds the list from nothing. It depends on the hierarchy, the constraints and the paths the
// slots can show, not on the current pose, so moving a bone needs no rebuild. For a root, its
// child arm and the arm's child hand, with a transform constraint moving the arm toward the root,
// the list is root, arm, constraint, hand.
void snSkeleton_updateCache(snSkeleton* self)
{
    self->updateCacheCount = 0;
    const int capacity =
        self->bonesCount + self->ikConstraintsCount + self->transformConstraintsCount + self->pathConstraintsCount;
    // One entry for each bone and constraint is the usual need. The old entries are not copied, as
    // they are about to be replaced.
    if (self->updateCacheCapacity < capacity) {
        SN_FREE(self->updateCache);
        self->updateCache = SN_CALLOC(snUpdate, capacity);
        self->updateCacheCapacity = self->updateCache ? capacity : 0;
    }
    for (int i = 0; i < self->bonesCount; ++i) {
        self->bones[i]->sorted = 0;
    }

    // Shallower chains first; of equal depth, the later one first.
    snIkConstraint** sorted = self->ikConstraintsSorted;
    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        sorted[i] = self->ikConstraints[i];
        sorted[i]->level = sorted[i]->bonesCount > 0 ? depthOf(sorted[i]->bones[0]) : 0;
    }
    for (int i = 1; i < self->ikConstraintsCount; ++i) {
        snIkConstraint* current = sorted[i];
        int ii = i - 1;
        // The >= also shifts equal levels, which puts the later constraint first. Constraints A,
        // B, C and D at levels 2, 0, 1 and 0 end up as D, B, C, A.
        for (; ii >= 0 && sorted[ii]->level >= current->level; --ii) {
            sorted[ii + 1] = sorted[ii];
        }
        sorted[ii + 1] = current;
    }

    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        snIkConstraint* constraint = sorted[i];
        if (constraint->bonesCount == 0) {
            continue;
        }
        // The target and the first bone of the chain must be up to date before the constraint
        // reads them.
        sortBone(self, constraint->target);
        snBone* parent = constraint->bones[0];
        sortBone(self, parent);
        addToCache(self, SN_UPDATE_IK_CONSTRAINT, constraint);
        sortReset(parent->children, parent->childrenCount);
        // The reset may have cleared the last bone of the chain. Marking it again keeps a plain
        // bone update from being entered after the constraint and overwriting its result.
        constraint->bones[constraint->bonesCount - 1]->sorted = 1;
    }

    for (int i = 0; i < self->pathConstraintsCount; ++i) {
        snPathConstraint* constraint = self->pathConstraints[i];
        snSlot* slot = constraint->target;
        if (slot) {
            const int slotIndex = slot->data->index;
            snBone* slotBone = slot->bone;
            // The bones of every path the slot might show come before the constraint. setSkin and
            // setAttachment in this file do not rebuild the list, so it has to cover those paths
            // in advance. Skins visited twice cost nothing but time, because sorted bones are
            // skipped.
            if (self->skin) {
                sortPathSkinBones(self, self->skin, slotIndex, slotBone);
            }
            if (self->data->defaultSkin && self->data->defaultSkin != self->skin) {
                sortPathSkinBones(self, self->data->defaultSkin, slotIndex, slotBone);
            }
            for (int s = 0; s < self->data->skinsCount; ++s) {
                sortPathSkinBones(self, self->data->skins[s], slotIndex, slotBone);
            }
            sortPathAttachmentBones(self, slot->attachment, slotBone);
        }
        for (int b = 0; b < constraint->bonesCount; ++b) {
            sortBone(self, constraint->bones[b]);
        }
        addToCache(self, SN_UPDATE_PATH_CONSTRAINT, constraint);
        // Resetting and marking need separate loops: when one constrained bone is a child of
        // another, resetting the parent's children would clear a mark already set on the child.
        for (int b = 0; b < constraint->bonesCount; ++b) {
            sortReset(constraint->bones[b]->children, constraint->bones[b]->childrenCount);
        }
        for (int b = 0; b < constraint->bonesCount; ++b) {
            constraint->bones[b]->sorted = 1;
        }
    }

    // These come after the IK and path constraints, so they work on what those have produced. The
    // bones are reset and marked as for a path.
    for (int i = 0; i < self->transformConstraintsCount; ++i) {
        snTransformConstraint* constraint = self->transformConstraints[i];
        sortBone(self, constraint->target);
        for (int b = 0; b < constraint->bonesCount; ++b) {
            sortBone(self, constraint->bones[b]);
        }
        addToCache(self, SN_UPDATE_TRANSFORM_CONSTRAINT, constraint);
        for (int b = 0; b < constraint->bonesCount; ++b) {
            sortReset(constraint->bones[b]->children, constraint->bones[b]->childrenCount);
        }
        for (int b = 0; b < constraint->bonesCount; ++b) {
            constraint->bones[b]->sorted = 1;
        }
    }

    // Enters the bones no constraint asked for and those a reset left waiting.
    for (int i = 0; i < self->bonesCount; ++i) {
        sortBone(self, self->bones[i]);
    }
}

// Runs the steps strictly in list order, as each may read world transforms that earlier ones
// wrote. updateCache must have run since the last change to the structure.
void snSkeleton_updateWorldTransform(const snSkeleton* self)
{
    const snUpdate* cache = self->updateCache;
    for (int i = 0, n = self->updateCacheCount; i < n; ++i) {
        switch (cache[i].type) {
        case SN_UPDATE_BONE:
            snBone_updateWorldTransform(static_cast<snBone*>(cache[i].object));
            break;
        case SN_UPDATE_IK_CONSTRAINT:
            snIkConstraint_apply(static_cast<snIkConstraint*>(cache[i].object));
            break;
        case SN_UPDATE_PATH_CONSTRAINT:
            snPathConstraint_apply(static_cast<snPathConstraint*>(cache[i].object));
            break;
        case SN_UPDATE_TRANSFORM_CONSTRAINT:
            snTransformConstraint_apply(static_cast<snTransformConstraint*>(cache[i].object));
            break;
        default:
            break;
        }
    }
}

void snSkeleton_setToSetupPose(const snSkeleton* self)
{
    snSkeleton_setBonesToSetupPose(self);
    snSkeleton_setSlotsToSetupPose(self);
}

// Also restores the mixes and other animated settings of the constraints, not just the bones.
// World transforms stay as they were until updateWorldTransform runs.
void snSkeleton_setBonesToSetupPose(const snSkeleton* self)
{
    for (int i = 0; i < self->bonesCount; ++i) {
        snBone_setToSetupPose(self->bones[i]);
    }
    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        snIkConstraint* constraint = self->ikConstraints[i];
        constraint->bendDirection = constraint->data->bendDirection;
        constraint->mix = constraint->data->mix;
    }
    for (int i = 0; i < self->transformConstraintsCount; ++i) {
        snTransformConstraint* constraint = self->transformConstraints[i];
        const snTransformConstraintData* data = constraint->data;
        constraint->rotateMix = data->rotateMix;
        constraint->translateMix = data->translateMix;
        constraint->scaleMix = data->scaleMix;
        constraint->shearMix = data->shearMix;
    }
    for (int i = 0; i < self->pathConstraintsCount; ++i) {
        snPathConstraint* constraint = self->pathConstraints[i];
        const snPathConstraintData* data = constraint->data;
        constraint->position = data->position;
        constraint->spacing = data->spacing;
        constraint->rotateMix = data->rotateMix;
        constraint->translateMix = data->translateMix;
    }
}

// Puts the draw order back to slot order before resetting the slots themselves.
void snSkeleton_setSlotsToSetupPose(const snSkeleton* self)
{
    if (self->slotsCount > 0) {
        std::memcpy(self->drawOrder, self->slots, sizeof(snSlot*) * static_cast<size_t>(self->slotsCount));
    }
    for (int i = 0; i < self->slotsCount; ++i) {
        snSlot_setToSetupPose(self->slots[i]);
    }
}

snBone* snSkeleton_findBone(const snSkeleton* self, const char* boneName)
{
    const int index = snSkeleton_findBoneIndex(self, boneName);
    return index < 0 ? nullptr : self->bones[index];
}

// Bone i is made from bone record i, so an index found among the records is valid for the
// skeleton's own array. The first match wins, and a null name gives -1.
int snSkeleton_findBoneIndex(const snSkeleton* self, const char* boneName)
{
    if (!boneName) {
        return -1;
    }
    for (int i = 0; i < self->bonesCount; ++i) {
        if (std::strcmp(self->data->bones[i]->name, boneName) == 0) {
            return i;
        }
    }
    return -1;
}

snSlot* snSkeleton_findSlot(const snSkeleton* self, const char* slotName)
{
    const int index = snSkeleton_findSlotIndex(self, slotName);
    return index < 0 ? nullptr : self->slots[index];
}

int snSkeleton_findSlotIndex(const snSkeleton* self, const char* slotName)
{
    if (!slotName) {
        return -1;
    }
    for (int i = 0; i < self->slotsCount; ++i) {
        if (std::strcmp(self->data->slots[i]->name, slotName) == 0) {
            return i;
        }
    }
    return -1;
}

// Returns 1 when the skin was set and 0 when the name is unknown, in which case the current skin
// stays. A null name removes the skin and counts as success.
int snSkeleton_setSkinByName(snSkeleton* self, const char* skinName)
{
    if (!skinName) {
        snSkeleton_setSkin(self, nullptr);
        return 1;
    }
    snSkin* skin = snSkeletonData_findSkin(self->data, skinName);
    if (!skin) {
        return 0;
    }
    snSkeleton_setSkin(self, skin);
    return 1;
}

// Replacing a skin swaps only the slots still showing one of its attachments; with no skin before,
// the attachments named in the slot data are looked up. A null skin leaves the slots showing what
// they show.
void snSkeleton_setSkin(snSkeleton* self, snSkin* skin)
{
    if (skin) {
        if (self->skin) {
            snSkin_attachAll(skin, self, self->skin);
        } else {
            for (int i = 0; i < self->slotsCount; ++i) {
                snSlot* slot = self->slots[i];
                if (slot->data->attachmentName) {
                    snAttachment* attachment = snSkin_getAttachment(skin, i, slot->data->attachmentName);
                    if (attachment) {
                        snSlot_setAttachment(slot, attachment);
                    }
                }
            }
        }
    }
    // Set last, because the branch above still needs the old skin.
    self->skin = skin;
}

// Goes through the old skin's entries and changes a slot only if it shows that very attachment, so
// one set from elsewhere is kept. If the new skin has nothing under the same name, the old
// attachment stays.
void snSkin_attachAll(const snSkin* self, snSkeleton* skeleton, const snSkin* oldSkin)
{
    for (const snSkinEntry* entry = oldSkin->entries; entry; entry = entry->next) {
        if (entry->slotIndex < 0 || entry->slotIndex >= skeleton->slotsCount) {
            continue;
        }
        snSlot* slot = skeleton->slots[entry->slotIndex];
        if (slot->attachment == entry->attachment) {
            snAttachment* attachment = snSkin_getAttachment(self, entry->slotIndex, entry->name);
            if (attachment) {
                snSlot_setAttachment(slot, attachment);
            }
        }
    }
}

snAttachment* snSkeleton_getAttachmentForSlotName(const snSkeleton* self, const char* slotName,
                                                  const char* attachmentName)
{
    return snSkeleton_getAttachmentForSlotIndex(self, snSkeletonData_findSlotIndex(self->data, slotName),
                                                attachmentName);
}

// The current skin takes precedence and the default skin fills the gaps, so a skin need only hold
// what differs.
snAttachment* snSkeleton_getAttachmentForSlotIndex(const snSkeleton* self, int slotIndex, const char* attachmentName)
{
    if (slotIndex == -1) {
        return nullptr;
    }
    if (self->skin) {
        snAttachment* attachment = snSkin_getAttachment(self->skin, slotIndex, attachmentName);
        if (attachment) {
            return attachment;
        }
    }
    if (self->data->defaultSkin) {
        return snSkin_getAttachment(self->data->defaultSkin, slotIndex, attachmentName);
    }
    return nullptr;
}

// Returns 0 and leaves the slot alone when the slot or attachment is not found. A null attachment
// name empties the slot and returns 1.
int snSkeleton_setAttachment(snSkeleton* self, const char* slotName, const char* attachmentName)
{
    const int index = snSkeleton_findSlotIndex(self, slotName);
    if (index < 0) {
        return 0;
    }
    snSlot* slot = self->slots[index];
    if (!attachmentName) {
        snSlot_setAttachment(slot, nullptr);
        return 1;
    }
    snAttachment* attachment = snSkeleton_getAttachmentForSlotIndex(self, index, attachmentName);
    if (!attachment) {
        return 0;
    }
    snSlot_setAttachment(slot, attachment);
    return 1;
}

snIkConstraint* snSkeleton_findIkConstraint(const snSkeleton* self, const char* constraintName)
{
    // Testing the name in the loop condition makes a null name fall straight through to the null
    // result; the two searches below do the same.
    for (int i = 0; constraintName && i < self->ikConstraintsCount; ++i) {
        if (std::strcmp(self->ikConstraints[i]->data->name, constraintName) == 0) {
            return self->ikConstraints[i];
        }
    }
    return nullptr;
}

snTransformConstraint* snSkeleton_findTransformConstraint(const snSkeleton* self, const char* constraintName)
{
    for (int i = 0; constraintName && i < self->transformConstraintsCount; ++i) {
        if (std::strcmp(self->transformConstraints[i]->data->name, constraintName) == 0) {
            return self->transformConstraints[i];
        }
    }
    return nullptr;
}

snPathConstraint* snSkeleton_findPathConstraint(const snSkeleton* self, const char* constraintName)
{
    for (int i = 0; constraintName && i < self->pathConstraintsCount; ++i) {
        if (std::strcmp(self->pathConstraints[i]->data->name, constraintName) == 0) {
            return self->pathConstraints[i];
        }
    }
    return nullptr;
}

// Only advances the clock; no bone moves here.
void snSkeleton_update(snSkeleton* self, float deltaTime)
{
    self->time += deltaTime;
}

} // namespace sinew

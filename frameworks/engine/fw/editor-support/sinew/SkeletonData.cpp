/*
 * Creates and frees the skeleton definition and looks up its parts by name. The public find
 * functions are thin calls into two templates, one giving an index and one turning that index into
 * a pointer, so they share the same rules for null and absent names. Searches are linear, and the
 * pointers they return stay owned by the definition. Disposal frees the parts, then their arrays,
 * then the strings and the struct.
 */
#include "SkeletonData.h"

#include <cstring>

#include "Extension.h"

namespace sinew {

namespace {

// Each definition type has a name first, so one search serves them all.
template <typename T>
int indexByName(T* const* items, int count, const char* name)
{
    // A null name matches nothing, so callers can pass an optional name straight through.
    if (!name) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        // Empty entries and entries without a name are stepped over, since strcmp needs two real
        // strings.
        if (items[i] && items[i]->name && std::strcmp(items[i]->name, name) == 0) {
            return i;
        }
    }
    return -1;
}

template <typename T>
T* findByName(T* const* items, int count, const char* name)
{
    const int index = indexByName(items, count, name);
    return index < 0 ? nullptr : items[index];
}

// Frees the items, then the array that held them. Empty entries are skipped and a count of 0 never
// touches the array, so a definition whose loading stopped halfway can be disposed too.
template <typename T>
void disposeAll(T** items, int count, void (*dispose)(T*))
{
    for (int i = 0; i < count; ++i) {
        if (items[i]) {
            dispose(items[i]);
        }
    }
    SN_FREE(items);
}

} // namespace

snSkeletonData* snSkeletonData_create()
{
    return SN_NEW(snSkeletonData);
}

// Each count must cover just the entries stored so far, as the loops trust it. defaultSkin gets no
// call of its own: the JSON reader points it at an entry of skins, and freeing it separately would
// free that skin twice.
void snSkeletonData_dispose(snSkeletonData* self)
{
    disposeAll(self->bones, self->bonesCount, snBoneData_dispose);
    disposeAll(self->slots, self->slotsCount, snSlotData_dispose);
    disposeAll(self->skins, self->skinsCount, snSkin_dispose);
    disposeAll(self->events, self->eventsCount, snEventData_dispose);
    disposeAll(self->animations, self->animationsCount, snAnimation_dispose);
    disposeAll(self->ikConstraints, self->ikConstraintsCount, snIkConstraintData_dispose);
    disposeAll(self->transformConstraints, self->transformConstraintsCount, snTransformConstraintData_dispose);
    disposeAll(self->pathConstraints, self->pathConstraintsCount, snPathConstraintData_dispose);
    SN_FREE(self->hash);
    SN_FREE(self->version);
    SN_FREE(self);
}

snBoneData* snSkeletonData_findBone(const snSkeletonData* self, const char* boneName)
{
    return findByName(self->bones, self->bonesCount, boneName);
}

int snSkeletonData_findBoneIndex(const snSkeletonData* self, const char* boneName)
{
    return indexByName(self->bones, self->bonesCount, boneName);
}

snSlotData* snSkeletonData_findSlot(const snSkeletonData* self, const char* slotName)
{
    return findByName(self->slots, self->slotsCount, slotName);
}

int snSkeletonData_findSlotIndex(const snSkeletonData* self, const char* slotName)
{
    return indexByName(self->slots, self->slotsCount, slotName);
}

snSkin* snSkeletonData_findSkin(const snSkeletonData* self, const char* skinName)
{
    return findByName(self->skins, self->skinsCount, skinName);
}

snEventData* snSkeletonData_findEvent(const snSkeletonData* self, const char* eventName)
{
    return findByName(self->events, self->eventsCount, eventName);
}

snAnimation* snSkeletonData_findAnimation(const snSkeletonData* self, const char* animationName)
{
    return findByName(self->animations, self->animationsCount, animationName);
}

snIkConstraintData* snSkeletonData_findIkConstraint(const snSkeletonData* self, const char* constraintName)
{
    return findByName(self->ikConstraints, self->ikConstraintsCount, constraintName);
}

snTransformConstraintData* snSkeletonData_findTransformConstraint(const snSkeletonData* self,
                                                                  const char* constraintName)
{
    return findByName(self->transformConstraints, self->transformConstraintsCount, constraintName);
}

snPathConstraintData* snSkeletonData_findPathConstraint(const snSkeletonData* self, const char* constraintName)
{
    return findByName(self->pathConstraints, self->pathConstraintsCount, constraintName);
}

} // namespace sinew

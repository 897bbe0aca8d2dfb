/*
 * Creates and frees a bone's setup data, which owns a copy of its name but not its parent.
 */
#include "BoneData.h"

#include "Extension.h"

namespace sinew {

snBoneData* snBoneData_create(int index, const char* name, snBoneData* parent)
{
    snBoneData* self = SN_NEW(snBoneData);
    self->index = index;
    self->name = snString_copy(name);
    self->parent = parent;
    // Scale 1 is neutral; 0 would collapse the bone's axes.
    self->scaleX = 1;
    self->scaleY = 1;
    self->inheritRotation = 1;
    self->inheritScale = 1;
    return self;
}

void snBoneData_dispose(snBoneData* self)
{
    SN_FREE(self->name);
    SN_FREE(self);
}

} // namespace sinew

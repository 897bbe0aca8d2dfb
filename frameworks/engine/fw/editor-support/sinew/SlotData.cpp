/*
 * Builds and frees slot definitions, which own copies of their strings but only point to their
 * bone data.
 */
#include "SlotData.h"

#include "Extension.h"

namespace sinew {

snSlotData* snSlotData_create(int index, const char* name, snBoneData* boneData)
{
    snSlotData* self = SN_NEW(snSlotData);
    self->index = index;
    self->name = snString_copy(name);
    self->boneData = boneData;
    self->r = self->g = self->b = self->a = 1;
    return self;
}

void snSlotData_dispose(snSlotData* self)
{
    SN_FREE(self->name);
    SN_FREE(self->attachmentName);
    SN_FREE(self);
}

void snSlotData_setAttachmentName(snSlotData* self, const char* attachmentName)
{
    // The old copy goes before the new one is made, so the argument must not be the stored name
    // itself.
    SN_FREE(self->attachmentName);
    self->attachmentName = snString_copy(attachmentName);
}

} // namespace sinew

/*
 * Runs a slot's changing state on top of its shared definition. Times are measured on the clock of
 * the skeleton reached through the bone, so a slot needs a bone with a skeleton from its creation
 * on.
 */
#include "Slot.h"

#include "Extension.h"
#include "Skeleton.h"

namespace sinew {

snSlot* snSlot_create(snSlotData* data, snBone* bone)
{
    snSlot* self = SN_NEW(snSlot);
    self->data = data;
    self->bone = bone;
    snSlot_setToSetupPose(self);
    return self;
}

void snSlot_dispose(snSlot* self)
{
    SN_FREE(self->attachmentVertices);
    SN_FREE(self);
}

void snSlot_setAttachment(snSlot* self, snAttachment* attachment)
{
    if (attachment == self->attachment) {
        return;
    }
    self->attachment = attachment;
    self->attachmentTime = self->bone->skeleton->time;
    // Only the count goes to 0; the vertex buffer stays allocated until the slot is disposed.
    self->attachmentVerticesCount = 0;
}

float snSlot_getAttachmentTime(const snSlot* self)
{
    return self->bone->skeleton->time - self->attachmentTime;
}

void snSlot_setAttachmentTime(snSlot* self, float time)
{
    // Stores a start time, not an age: at skeleton time 10, an age of 3 is stored as 7.
    self->attachmentTime = self->bone->skeleton->time - time;
}

void snSlot_setToSetupPose(snSlot* self)
{
    self->r = self->data->r;
    self->g = self->data->g;
    self->b = self->data->b;
    self->a = self->data->a;
    if (!self->data->attachmentName) {
        snSlot_setAttachment(self, nullptr);
        return;
    }
    // Cleared first so that finding the same attachment again still counts as a change, which
    // restarts its time and drops its deform.
    self->attachment = nullptr;
    snSlot_setAttachment(self, snSkeleton_getAttachmentForSlotIndex(self->bone->skeleton, self->data->index,
                                                                    self->data->attachmentName));
}

} // namespace sinew

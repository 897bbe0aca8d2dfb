// A slot of a skeleton instance: its colour, current attachment and the
// deform vertices that animations write.
#pragma once

#include "Attachment.h"
#include "Bone.h"
#include "SlotData.h"

namespace sinew {

struct snSlot {
    snSlotData* data;
    snBone* bone;
    float r, g, b, a;
    snAttachment* attachment; // owned by a skin
    int attachmentVerticesCapacity;
    int attachmentVerticesCount;
    float* attachmentVertices;
    float attachmentTime; // the skeleton's time when the attachment was set
};

// In its setup pose.
snSlot* snSlot_create(snSlotData* data, snBone* bone);
void snSlot_dispose(snSlot* self);
void snSlot_setToSetupPose(snSlot* self);
// A different attachment restarts the attachment time and drops the deform.
void snSlot_setAttachment(snSlot* self, snAttachment* attachment);
// Seconds since the attachment was set.
float snSlot_getAttachmentTime(const snSlot* self);
void snSlot_setAttachmentTime(snSlot* self, float time);

} // namespace sinew

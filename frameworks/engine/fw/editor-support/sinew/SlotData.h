// A slot's definition: its bone, setup attachment, colour and blending.
#pragma once

#include "BoneData.h"

namespace sinew {

enum snBlendMode { SN_BLEND_MODE_NORMAL, SN_BLEND_MODE_ADDITIVE, SN_BLEND_MODE_MULTIPLY, SN_BLEND_MODE_SCREEN };

struct snSlotData {
    int index;
    const char* name;
    snBoneData* boneData;
    const char* attachmentName;
    float r, g, b, a;
    int blendMode;
};

snSlotData* snSlotData_create(int index, const char* name, snBoneData* boneData);
void snSlotData_dispose(snSlotData* self);
// Stores a copy of the name, or null.
void snSlotData_setAttachmentName(snSlotData* self, const char* attachmentName);

} // namespace sinew

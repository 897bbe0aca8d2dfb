// A named set of attachments, keyed by slot index and name; the entry added
// last is found first.
#pragma once

#include "Attachment.h"

namespace sinew {

struct snSkinEntry {
    int slotIndex;
    const char* name;
    snAttachment* attachment;
    snSkinEntry* next;
};

struct snSkin {
    const char* name;
    snSkinEntry* entries; // newest first
};

snSkin* snSkin_create(const char* name);
// Disposes every attachment of the skin.
void snSkin_dispose(snSkin* self);
// The skin takes the attachment over.
void snSkin_addAttachment(snSkin* self, int slotIndex, const char* name, snAttachment* attachment);
// The newest entry with that slot index and name, or null.
snAttachment* snSkin_getAttachment(const snSkin* self, int slotIndex, const char* name);

} // namespace sinew

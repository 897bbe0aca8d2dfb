/*
 * Keeps a skin's attachments in a singly linked list that is searched from the head, so a lookup
 * gets slower as entries are added. Adding does not look for an existing entry: a repeated slot
 * index and name hides the earlier entry, which stays in the list and is still disposed with the
 * skin.
 */
#include "Skin.h"

#include <cstring>

#include "Extension.h"

namespace sinew {

snSkin* snSkin_create(const char* name)
{
    return snNamedRecord_create<snSkin>(name);
}

void snSkin_dispose(snSkin* self)
{
    snList_dispose(self->entries, [](snSkinEntry* entry) {
        if (entry->attachment) {
            snAttachment_dispose(entry->attachment);
        }
        SN_FREE(entry->name);
    });
    SN_FREE(self->name);
    SN_FREE(self);
}

void snSkin_addAttachment(snSkin* self, int slotIndex, const char* name, snAttachment* attachment)
{
    snSkinEntry* entry = SN_NEW(snSkinEntry);
    entry->slotIndex = slotIndex;
    entry->name = snString_copy(name);
    entry->attachment = attachment;
    entry->next = self->entries;
    self->entries = entry;
}

snAttachment* snSkin_getAttachment(const snSkin* self, int slotIndex, const char* name)
{
    for (const snSkinEntry* entry = self->entries; entry; entry = entry->next) {
        // The name is tested before strcmp, which must not be given null; a null name therefore
        // matches no entry.
        if (entry->slotIndex == slotIndex && name && std::strcmp(entry->name, name) == 0) {
            return entry->attachment;
        }
    }
    return nullptr;
}

} // namespace sinew

/*
 * Sets up and tears down the base part of an attachment, with disposal dispatched through its
 * table.
 */
#include "Attachment.h"

#include "AttachmentLoader.h"
#include "Extension.h"

namespace sinew {

void _spAttachment_init(snAttachment* self, const char* name, int type, void (*dispose)(snAttachment* self))
{
    self->vtable = SN_NEW(snAttachmentVtable);
    if (self->vtable) {
        self->vtable->dispose = dispose;
    }
    self->name = snString_copy(name);
    self->type = type;
}

void _spAttachment_deinit(snAttachment* self)
{
    // Told first, while the name and table still exist, because the loader's hook is handed the
    // attachment itself.
    if (self->attachmentLoader) {
        snAttachmentLoader_disposeAttachment(self->attachmentLoader, self);
    }
    SN_FREE(self->vtable);
    SN_FREE(self->name);
}

void snAttachment_dispose(snAttachment* self)
{
    self->vtable->dispose(self);
}

} // namespace sinew

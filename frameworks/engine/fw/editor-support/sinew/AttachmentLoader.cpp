/*
 * Holds the part common to attachment loaders: a table of functions given at set-up, wrappers that
 * call through it, and the two error texts. A concrete loader calls init before any wrapper is
 * used, and its own dispose is expected to call deinit.
 */
#include "AttachmentLoader.h"

#include <cstdio>

#include "Extension.h"

namespace sinew {

void _spAttachmentLoader_init(snAttachmentLoader* self, void (*dispose)(snAttachmentLoader* self),
                              snAttachment* (*createAttachment)(snAttachmentLoader* self, snSkin* skin, int type,
                                                                const char* name, const char* path),
                              void (*configureAttachment)(snAttachmentLoader* self, snAttachment* attachment),
                              void (*disposeAttachment)(snAttachmentLoader* self, snAttachment* attachment))
{
    snAttachmentLoaderVtable* vtable = SN_NEW(snAttachmentLoaderVtable);
    vtable->createAttachment = createAttachment;
    vtable->configureAttachment = configureAttachment;
    vtable->disposeAttachment = disposeAttachment;
    vtable->dispose = dispose;
    self->vtable = vtable;
}

void _spAttachmentLoader_deinit(snAttachmentLoader* self)
{
    SN_FREE(self->vtable);
    SN_FREE(self->error1);
    SN_FREE(self->error2);
}

void snAttachmentLoader_dispose(snAttachmentLoader* self)
{
    self->vtable->dispose(self);
    // Freed last, since the loader's own dispose still works on the record.
    SN_FREE(self);
}

snAttachment* snAttachmentLoader_createAttachment(snAttachmentLoader* self, snSkin* skin, int type, const char* name,
                                                  const char* path)
{
    // Cleared before each attempt, so error texts found afterwards belong to this call and not to
    // an earlier one.
    SN_FREE(self->error1);
    SN_FREE(self->error2);
    self->error1 = nullptr;
    self->error2 = nullptr;
    return self->vtable->createAttachment(self, skin, type, name, path);
}

void snAttachmentLoader_configureAttachment(snAttachmentLoader* self, snAttachment* attachment)
{
    // The hook is optional; a loader without one passes null to init.
    if (self->vtable->configureAttachment) {
        self->vtable->configureAttachment(self, attachment);
    }
}

void snAttachmentLoader_disposeAttachment(snAttachmentLoader* self, snAttachment* attachment)
{
    if (self->vtable->disposeAttachment) {
        self->vtable->disposeAttachment(self, attachment);
    }
}

void _spAttachmentLoader_setError(snAttachmentLoader* self, const char* error1, const char* error2)
{
    // The old texts go before the new ones are copied, so the arguments must not be the loader's
    // own error1 or error2.
    SN_FREE(self->error1);
    SN_FREE(self->error2);
    self->error1 = snString_copy(error1);
    self->error2 = snString_copy(error2);
}

void _spAttachmentLoader_setUnknownTypeError(snAttachmentLoader* self, int type)
{
    // Room enough for the longest 32-bit value: -2147483648 takes 11 characters and the ending
    // zero. setError copies the text, so a local buffer will do.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", type);
    _spAttachmentLoader_setError(self, "Unknown attachment type: ", buffer);
}

} // namespace sinew

// How the skeleton readers get attachments made: a concrete loader starts
// with this record and fills its table. A failure is reported through
// error1 (the message head) and error2 (its detail).
#pragma once

#include "Attachment.h"

namespace sinew {

struct snSkin;
struct snAttachmentLoaderVtable;

struct snAttachmentLoader {
    const char* error1;
    const char* error2;
    const snAttachmentLoaderVtable* vtable;
};

struct snAttachmentLoaderVtable {
    snAttachment* (*createAttachment)(snAttachmentLoader* self, snSkin* skin, int type, const char* name,
                                      const char* path);
    void (*configureAttachment)(snAttachmentLoader* self, snAttachment* attachment);
    void (*disposeAttachment)(snAttachmentLoader* self, snAttachment* attachment);
    void (*dispose)(snAttachmentLoader* self);
};

void _spAttachmentLoader_init(snAttachmentLoader* self, void (*dispose)(snAttachmentLoader* self),
                              snAttachment* (*createAttachment)(snAttachmentLoader* self, snSkin* skin, int type,
                                                                const char* name, const char* path),
                              void (*configureAttachment)(snAttachmentLoader* self, snAttachment* attachment),
                              void (*disposeAttachment)(snAttachmentLoader* self, snAttachment* attachment));
// Frees the table and both error texts.
void _spAttachmentLoader_deinit(snAttachmentLoader* self);
// The loader's own dispose, then the record.
void snAttachmentLoader_dispose(snAttachmentLoader* self);
// Clears the last error, then asks the loader for the attachment.
snAttachment* snAttachmentLoader_createAttachment(snAttachmentLoader* self, snSkin* skin, int type, const char* name,
                                                  const char* path);
void snAttachmentLoader_configureAttachment(snAttachmentLoader* self, snAttachment* attachment);
void snAttachmentLoader_disposeAttachment(snAttachmentLoader* self, snAttachment* attachment);
void _spAttachmentLoader_setError(snAttachmentLoader* self, const char* error1, const char* error2);
void _spAttachmentLoader_setUnknownTypeError(snAttachmentLoader* self, int type);

} // namespace sinew

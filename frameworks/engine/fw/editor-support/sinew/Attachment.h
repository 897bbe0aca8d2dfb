// The base of everything a skin can put in a slot.
#pragma once

namespace sinew {

enum snAttachmentType {
    SN_ATTACHMENT_REGION,
    SN_ATTACHMENT_BOUNDING_BOX,
    SN_ATTACHMENT_MESH,
    SN_ATTACHMENT_LINKED_MESH,
    SN_ATTACHMENT_PATH
};

struct snAttachment;
struct snAttachmentLoader;

struct snAttachmentVtable {
    void (*dispose)(snAttachment* self);
};

struct snAttachment {
    const char* name;
    int type; // an snAttachmentType; never the linked mesh, which is a mesh
    snAttachmentVtable* vtable;
    snAttachmentLoader* attachmentLoader; // told when the attachment goes
};

// Copies the name, keeps the type and gives the attachment its table.
void _spAttachment_init(snAttachment* self, const char* name, int type, void (*dispose)(snAttachment* self));
// Lets the loader that configured it see it go, then frees the table and name.
void _spAttachment_deinit(snAttachment* self);
// Calls the attachment's own dispose.
void snAttachment_dispose(snAttachment* self);

} // namespace sinew

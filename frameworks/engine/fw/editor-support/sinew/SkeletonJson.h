// Reads a skeleton in its JSON form into skeleton data: bones, slots,
// constraints, skins with their attachments (made through an attachment
// loader), events and animations.
#pragma once

#include "AttachmentLoader.h"
#include "MeshAttachment.h"
#include "SkeletonData.h"

namespace sinew {

// A linked mesh waiting, during one read, for its parent's skin.
struct snLinkedMeshEntry {
    const char* parent; // into the parsed tree
    const char* skin;   // into the parsed tree, or null for the default skin
    int slotIndex;
    snMeshAttachment* mesh;
};

struct snSkeletonJson {
    float scale;                          // applied to every length and position read
    snAttachmentLoader* attachmentLoader; // not owned
    const char* error;                    // the last failed read's message
    int linkedMeshCount;
    int linkedMeshCapacity;
    snLinkedMeshEntry* linkedMeshes;
};

snSkeletonJson* snSkeletonJson_create(snAttachmentLoader* attachmentLoader);
// Never disposes the loader.
void snSkeletonJson_dispose(snSkeletonJson* self);
// Null on failure, with the reason in `error`; the caller owns the result.
snSkeletonData* snSkeletonJson_readSkeletonData(snSkeletonJson* self, const char* text);
snSkeletonData* snSkeletonJson_readSkeletonDataFile(snSkeletonJson* self, const char* path);

} // namespace sinew

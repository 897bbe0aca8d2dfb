// Reads a skeleton in its binary form (big-endian, references by index) into
// skeleton data. Every read is checked against the end of the data and every
// index against what it names, so a truncated or corrupt file fails with a
// message rather than being read past its end.
#pragma once

#include "AttachmentLoader.h"
#include "SkeletonJson.h"

namespace sinew {

struct snSkeletonBinary {
    float scale;
    snAttachmentLoader* attachmentLoader; // not owned
    const char* error;
    int linkedMeshCount;
    int linkedMeshCapacity;
    snLinkedMeshEntry* linkedMeshes; // names owned by the reader
};

snSkeletonBinary* snSkeletonBinary_create(snAttachmentLoader* attachmentLoader);
void snSkeletonBinary_dispose(snSkeletonBinary* self);
snSkeletonData* snSkeletonBinary_readSkeletonData(snSkeletonBinary* self, const unsigned char* bytes, int length);
snSkeletonData* snSkeletonBinary_readSkeletonDataFile(snSkeletonBinary* self, const char* path);

} // namespace sinew

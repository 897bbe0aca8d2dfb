// Steps the JSON and binary skeleton readers take alike: making a reader
// record, queueing linked meshes and reading a whole skeleton file before
// handing it to the parser.
#pragma once

#include <cstring>

#include "AtlasGlue.h"
#include "Extension.h"
#include "SkeletonData.h"
#include "SkeletonJson.h"
#include "Skin.h"

namespace sinew {

// A reader record (JSON or binary) at unit scale with its loader, not owned.
template <class Reader>
Reader* snSkeletonReader_create(snAttachmentLoader* attachmentLoader)
{
    Reader* self = SN_NEW(Reader);
    self->scale = 1;
    self->attachmentLoader = attachmentLoader;
    return self;
}

// Puts a linked mesh in the reader's queue for the end of the read; the
// queue doubles as it fills.
template <class Reader>
void snSkeletonReader_queueLinkedMesh(Reader* self, const snLinkedMeshEntry& entry)
{
    if (self->linkedMeshCount == self->linkedMeshCapacity) {
        const int capacity = self->linkedMeshCapacity < 8 ? 8 : self->linkedMeshCapacity * 2;
        snLinkedMeshEntry* grown = SN_MALLOC(snLinkedMeshEntry, capacity);
        if (self->linkedMeshCount > 0) {
            std::memcpy(grown, self->linkedMeshes,
                        sizeof(snLinkedMeshEntry) * static_cast<size_t>(self->linkedMeshCount));
        }
        SN_FREE(self->linkedMeshes);
        self->linkedMeshes = grown;
        self->linkedMeshCapacity = capacity;
    }
    self->linkedMeshes[self->linkedMeshCount++] = entry;
}

// Gives each queued linked mesh its parent's geometry, the parent found by
// name in the entry's skin (the default one when it names none). The first
// whose skin or parent mesh is missing stops it: `fail(head, detail)` sets
// the error and gives false.
template <class Reader, class Fail>
bool snSkeletonReader_resolveLinkedMeshes(Reader* self, snSkeletonData* data, Fail fail)
{
    for (int i = 0; i < self->linkedMeshCount; ++i) {
        const snLinkedMeshEntry& entry = self->linkedMeshes[i];
        snSkin* skin = entry.skin ? snSkeletonData_findSkin(data, entry.skin) : data->defaultSkin;
        if (!skin) {
            return fail("Skin not found: ", entry.skin ? entry.skin : "");
        }
        snAttachment* parent = snSkin_getAttachment(skin, entry.slotIndex, entry.parent);
        // Only a mesh of its own geometry can lend it.
        auto* parentMesh =
            parent && parent->type == SN_ATTACHMENT_MESH ? reinterpret_cast<snMeshAttachment*>(parent) : nullptr;
        if (!parentMesh || parentMesh->parentMesh || !parentMesh->regionUVs) {
            return fail("Parent mesh not found: ", entry.parent);
        }
        snMeshAttachment_setParentMesh(entry.mesh, parentMesh);
        snMeshAttachment_updateUVs(entry.mesh);
        snAttachmentLoader_configureAttachment(self->attachmentLoader, &entry.mesh->super.super);
    }
    return true;
}

// Reads the file at `path` whole and gives `parse(bytes, length)` its
// content; a file that is missing or empty sets the reader's error instead.
template <class Reader, class Parse>
snSkeletonData* snSkeletonReader_readFile(Reader* self, const char* path, Parse parse)
{
    int length = 0;
    char* bytes = _spUtil_readFile(path, &length);
    if (!bytes || length == 0) {
        SN_FREE(bytes);
        SN_FREE(self->error);
        self->error = snError_compose("Unable to read skeleton file: ", path);
        return nullptr;
    }
    snSkeletonData* data = parse(bytes, length);
    SN_FREE(bytes);
    return data;
}

} // namespace sinew

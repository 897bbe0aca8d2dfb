// The base of attachments made of vertices (meshes, bounding boxes, paths),
// weighted to several bones or not.
#pragma once

#include "Attachment.h"

namespace sinew {

struct snSlot;

struct snVertexAttachment {
    snAttachment super;
    int bonesCount;
    int* bones; // per vertex: n, then n bone indices; null without weights
    int verticesCount;
    float* vertices; // x, y pairs, or x, y, weight per bone with weights
    int worldVerticesLength;
};

// Frees the bone list and vertices after the attachment's deinit.
void _spVertexAttachment_deinit(snVertexAttachment* self);
// All world vertices of the attachment as the slot shows it.
void snVertexAttachment_computeWorldVertices(snVertexAttachment* self, snSlot* slot, float* worldVertices);
// `count` floats of world vertices from float `start`, written from `offset`.
void snVertexAttachment_computeWorldVertices1(snVertexAttachment* self, int start, int count, snSlot* slot,
                                              float* worldVertices, int offset);

} // namespace sinew

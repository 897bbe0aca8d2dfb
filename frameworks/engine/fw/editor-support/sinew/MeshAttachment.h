// A textured, deformable mesh; a linked mesh shares its parent's geometry.
#pragma once

#include "VertexAttachment.h"

namespace sinew {

struct snMeshAttachment {
    snVertexAttachment super;
    void* rendererObject;
    int regionOffsetX, regionOffsetY, regionWidth, regionHeight, regionOriginalWidth, regionOriginalHeight;
    float regionU, regionV, regionU2, regionV2;
    int regionRotate;
    const char* path;
    float* regionUVs; // two per vertex, 0..1 within the region
    float* uvs;       // the page coordinates
    int trianglesCount;
    unsigned short* triangles;
    float r, g, b, a;
    int hullLength;
    snMeshAttachment* parentMesh;
    int inheritDeform;
    int edgesCount;
    int* edges;
    float width, height;
};

snMeshAttachment* snMeshAttachment_create(const char* name);
// Page coordinates from the region coordinates.
void snMeshAttachment_updateUVs(snMeshAttachment* self);
// Shares the parent's geometry (not copied, and not freed with this mesh).
void snMeshAttachment_setParentMesh(snMeshAttachment* self, snMeshAttachment* parentMesh);
void snMeshAttachment_computeWorldVertices(snMeshAttachment* self, snSlot* slot, float* worldVertices);

} // namespace sinew

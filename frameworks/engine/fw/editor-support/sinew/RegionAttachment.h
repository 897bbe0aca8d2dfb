// A textured quad placed, scaled and rotated on its bone.
#pragma once

#include "Attachment.h"

namespace sinew {

struct snBone;

struct snRegionAttachment {
    snAttachment super;
    const char* path;
    float x, y, scaleX, scaleY, rotation, width, height;
    float r, g, b, a;
    void* rendererObject;
    int regionOffsetX, regionOffsetY; // pixels stripped from the left and bottom
    int regionWidth, regionHeight;    // packed size
    int regionOriginalWidth, regionOriginalHeight;
    float offset[8]; // the four corners in the bone's space
    float uvs[8];
};

snRegionAttachment* snRegionAttachment_create(const char* name);
void snRegionAttachment_setUVs(snRegionAttachment* self, float u, float v, float u2, float v2, int rotate);
void snRegionAttachment_updateOffset(snRegionAttachment* self);
void snRegionAttachment_computeWorldVertices(snRegionAttachment* self, snBone* bone, float* vertices);

} // namespace sinew

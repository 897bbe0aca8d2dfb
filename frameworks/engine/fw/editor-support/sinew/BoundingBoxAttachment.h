// A polygon used for hit tests.
#pragma once

#include "VertexAttachment.h"

namespace sinew {

struct snBoundingBoxAttachment {
    snVertexAttachment super;
};

snBoundingBoxAttachment* snBoundingBoxAttachment_create(const char* name);
void snBoundingBoxAttachment_computeWorldVertices(snBoundingBoxAttachment* self, snSlot* slot, float* worldVertices);

} // namespace sinew

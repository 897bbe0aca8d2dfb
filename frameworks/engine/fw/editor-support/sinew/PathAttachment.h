// A chain of cubic Bezier curves that path constraints place bones along.
#pragma once

#include "VertexAttachment.h"

namespace sinew {

struct snPathAttachment {
    snVertexAttachment super;
    int lengthsLength;
    float* lengths; // cumulative length at the end of each curve
    int closed;
    int constantSpeed;
};

snPathAttachment* snPathAttachment_create(const char* name);
void snPathAttachment_computeWorldVertices1(snPathAttachment* self, snSlot* slot, int start, int count,
                                            float* worldVertices, int offset);

} // namespace sinew

// One entry of a mesh's vertex layout: how many components of which GL type
// feed which shader attribute, and how many bytes the entry takes per vertex.
#pragma once

#include <cstdint>

namespace fw {

struct MeshVertexAttrib {
    int32_t size = 0;
    uint32_t type = 0;
    // The engine's vertex attribute number (-1 for none).
    int32_t vertexAttrib = 0;
    int32_t attribSizeBytes = 0;
};

} // namespace fw

// The vertices a region or mesh attachment draws with, made once when the
// skeleton data is read: texture coordinates fixed, positions and colours
// filled for each frame.
#pragma once

#include "renderer/TrianglesCommand.h"

namespace fw {
class Texture2D;
}

namespace sinew {

class AttachmentVertices {
public:
    // `indices` is not copied; it must live as long as this record.
    AttachmentVertices(fw::Texture2D* texture, int verticesCount, unsigned short* indices, int indicesCount);
    virtual ~AttachmentVertices();
    AttachmentVertices(const AttachmentVertices&) = delete;
    AttachmentVertices& operator=(const AttachmentVertices&) = delete;

    fw::Texture2D* _texture;                     // the page texture; not retained
    fw::TrianglesCommand::Triangles* _triangles; // owns its vertices
};

} // namespace sinew
